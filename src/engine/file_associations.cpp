#include "engine/file_associations.h"

#include "base/text.h"

namespace engine {

namespace {

// Extensions that would take over how programs, libraries or help start:
// an association for them is never made.
bool Refused(const std::wstring& extension) {
    const std::wstring upper = base::UpperCase(extension);
    for (const wchar_t* word : {L"EXE", L"DLL", L"COM", L"CHM"})
        if (upper.find(word) != std::wstring::npos) return true;
    return false;
}

}  // namespace

definition::RegistryStatement CreateKeyStatement(const std::wstring& key, int view) {
    definition::RegistryStatement st;
    st.Key = key;
    st.Text = L"CREATEKEY:" + key;
    st.View = view;
    return st;
}

definition::RegistryStatement SetValueStatement(const std::wstring& key, const std::wstring& name,
                                                const std::wstring& data, bool dword, bool onlyWhenMissing,
                                                int view) {
    definition::RegistryStatement st;
    st.Key = key;
    st.ValueName = name;
    st.Data = data;
    st.Type = dword ? L"DWORD" : L"STRING";
    if (onlyWhenMissing) st.Condition = L"<NOTEXIST>";
    st.Text = key + L"<VALUE>" + name + L"<TO>" + data + (dword ? L"<TYPE>DWORD" : L"") +
              (onlyWhenMissing ? L"<IF><NOTEXIST>" : L"");
    st.View = view;
    return st;
}

std::wstring OpenCommand(const std::wstring& program) {
    const std::wstring command = base::TrimmedCopy(program);
    const bool hasDocument = command.find(L"%1") != std::wstring::npos;
    if (!command.empty() && command.front() == L'"') return hasDocument ? command : command + L" \"%1\"";
    if (!hasDocument) return L"\"" + command + L"\" \"%1\"";
    // The author wrote the arguments: the program's path ends with the
    // first program name that a blank follows.
    for (std::size_t at = base::FindNoCase(command, L".exe"); at != std::wstring::npos;
         at = base::FindNoCase(command, L".exe", at + 4)) {
        const std::size_t end = at + 4;
        if (end < command.size() && command[end] != L' ' && command[end] != L'\t') continue;
        return L"\"" + command.substr(0, end) + L"\"" + command.substr(end);
    }
    return command;
}

void AssociateFileTypes(RunState& s) {
    auto& creates = s.items.CreateKeyStatements;
    auto& sets = s.items.SetKeyValueStatements;
    for (std::size_t i = 0; i < s.FileTypeAssociations.size(); ++i) {
        const definition::FileTypeAssociation& item = s.FileTypeAssociations[i];
        if (s.choices.AssociationOff(i)) {
            s.log.WriteEvent(L" - File Association disabled for filetype: " + item.Extension + L" <DISABLEDBYUSER>");
            continue;
        }
        if (Refused(item.Extension)) {
            s.log.WriteEvent(L" - File Association disabled for filetype: " + item.Extension);
            continue;
        }
        // Only an administrator may change what every user's documents open
        // with; anyone else gets the association in their own classes.
        const std::wstring root = s.IsAdmin ? L"HKEY_CLASSES_ROOT\\" : L"HKEY_CURRENT_USER\\SOFTWARE\\CLASSES\\";
        const std::wstring documentType = item.Extension.substr(item.Extension.find(L'.') + 1) + L"file";
        const std::wstring commandKey = root + documentType + L"\\shell\\open\\command";
        const std::wstring iconKey = root + documentType + L"\\DefaultIcon";
        creates.push_back(CreateKeyStatement(root + item.Extension));
        sets.push_back(SetValueStatement(root + item.Extension, L"", documentType));
        creates.push_back(CreateKeyStatement(commandKey));
        sets.push_back(SetValueStatement(commandKey, L"", OpenCommand(item.Program)));
        creates.push_back(CreateKeyStatement(iconKey));
        sets.push_back(SetValueStatement(iconKey, L"", item.Icon));
        // Explorer caches what a type opens with; it is told once the
        // registry phase has made the change.
        s.run.outcome.shellChanged = true;
    }
}

}  // namespace engine
