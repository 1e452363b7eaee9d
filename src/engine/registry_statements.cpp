#include "engine/registry_statements.h"

#include <cstring>
#include <cwchar>

#include "base/errors.h"
#include "base/text.h"
#include "engine/registry_rules.h"
#include "journal/stored_forms.h"
#include "fileio/code_pages.h"
#include "engine/registry.h"

namespace engine {

namespace {

using definition::RegistryStatement;

constexpr wchar_t kKeepNote[] =
    L" - Success - Note: This item was specified by the install creator to NOT be removed during uninstall.";

HKEY RootOf(Hive hive) {
    switch (hive) {
        case Hive::CurrentUser: return HKEY_CURRENT_USER;
        case Hive::ClassesRoot: return HKEY_CLASSES_ROOT;
        case Hive::Users: return HKEY_USERS;
        case Hive::LocalMachine: break;
    }
    return HKEY_LOCAL_MACHINE;
}

// One statement's view, log line and hive, in the order every pass needs them.
class Statement {
public:
    Statement(RunState& s, const RegistryStatement& st, const std::wstring& logText)
        : s_(s), st_(st) {
        if (st.View == 64) {
            // A 32-bit Windows has no other view; the statement runs in the one there is.
            if (s.os.OsIs64Bit) engine::SelectRegistryAccess(s, true);
        } else if (st.View == 32) {
            engine::SelectRegistryAccess(s, false);
        } else {
            engine::SelectRegistryAccess(s, DefaultRegistryViewIs64(s));
        }
        s.log.WriteEvent(L" - " + logText +
                                      (view() == 64 ? L" [64-bit registry]" : L" [32-bit registry]"));
        split_ = SplitHive(st.Key);
        if (split_.hive == Hive::ClassesRoot) s.run.outcome.shellChanged = true;
    }

    int view() const { return s_.RegistryAccess.width; }
    HKEY root() const { return RootOf(split_.hive); }
    const std::wstring& subkey() const { return split_.subkey; }
    const std::wstring& hiveName() const { return split_.hiveName; }

    // The undo lines of the change about to be made go into the journal
    // first; a statement the package keeps is taken back only by a rollback.
    void Prepare(const std::vector<std::wstring>& undo, bool keepAnyway = false) {
        for (const std::wstring& line : undo) {
            journal::Change change{journal::ChangeKind::RegistryUndo, {}, line};
            change.rollbackOnly = st_.Keep && !keepAnyway;
            recorded_.push_back(s_.journal.Record(std::move(change)));
        }
    }
    void Failed(LONG code) {
        for (journal::Journal::Id id : recorded_) s_.journal.Retract(id);
        recorded_.clear();
        s_.log.WriteEvent(L" - Failed (Error #" + std::to_wstring(code) + L")");
    }
    void Succeeded() {
        s_.log.WriteEvent(st_.Keep ? kKeepNote : L" - Success");
    }

private:
    RunState& s_;
    const RegistryStatement& st_;
    HiveSplit split_;
    std::vector<journal::Journal::Id> recorded_;
};

// The undo line that gives a value back exactly as it was: a number or a
// plain one-line text in the readable forms, anything else (binary data,
// several strings, an expandable string, a line break) byte for byte.  A
// value that could not be read at all gets the plain form with nothing
// after "<TO>".
std::wstring RestoringLine(int view, const std::wstring& key, const std::wstring& name,
                           const std::optional<engine::RawRegistryValue>& old) {
    if (!old) return journal::UndoSetValue(view, key, name, L"", false);
    if (old->type == REG_DWORD && old->bytes.size() == sizeof(DWORD)) {
        DWORD number = 0;
        std::memcpy(&number, old->bytes.data(), sizeof number);
        return journal::UndoSetValue(view, key, name, std::to_wstring(static_cast<std::int32_t>(number)), true);
    }
    if (old->type == REG_SZ) {
        std::wstring text(old->bytes.size() / sizeof(wchar_t), L'\0');
        std::memcpy(text.data(), old->bytes.data(), text.size() * sizeof(wchar_t));
        text.resize(std::wcslen(text.c_str()));
        // Text that would be read back as expandable, or with blanks trimmed
        // off, only survives byte for byte.
        if (text.find_first_of(L"\r\n") == std::wstring::npos && !engine::IsExpandableText(text) &&
            text == base::TrimmedCopy(text))
            return journal::UndoSetValue(view, key, name, text, false);
    }
    return journal::UndoSetRawValue(view, key, name, old->type, old->bytes);
}

void DeleteValue(RunState& s, const RegistryStatement& st) {
    Statement run(s, st, L"DELETEVALUE:" + st.Key + L"<VALUE>" + st.ValueName);
    const auto old = engine::ReadRawValue(s, run.root(), run.subkey(), st.ValueName);
    run.Prepare({RestoringLine(run.view(), st.Key, st.ValueName, old)});
    const LONG rc = engine::DeleteValue(s, run.root(), run.subkey(), st.ValueName);
    if (rc != ERROR_SUCCESS) return run.Failed(rc);
    run.Succeeded();
}

// The undo goes from the last line to the first, so the key's values are
// listed before the line that brings the key back.
void DeleteKey(RunState& s, const RegistryStatement& st) {
    Statement run(s, st, L"DELETEKEY:" + st.Key);
    const auto [parent, name] = SplitLastName(run.subkey());
    const std::vector<engine::RawRegistryValue> values = engine::ReadKeyValues(s, run.root(), run.subkey());
    std::vector<std::wstring> undo;
    for (const engine::RawRegistryValue& value : values)
        undo.push_back(RestoringLine(run.view(), st.Key, value.name, value));
    undo.push_back(journal::UndoCreateKey(run.view(), st.Key));
    run.Prepare(undo);
    const LONG rc = engine::DeleteKey(s, run.root(), parent, name);
    if (rc != ERROR_SUCCESS) return run.Failed(rc);
    run.Succeeded();
}

void CreateKey(RunState& s, const RegistryStatement& st) {
    Statement run(s, st, L"CREATEKEY:" + st.Key);
    const std::vector<std::wstring> levels = KeyLevels(run.subkey());
    std::size_t firstMissing = 0;
    while (firstMissing < levels.size() && engine::KeyExists(s, run.root(), levels[firstMissing]))
        ++firstMissing;
    if (firstMissing == levels.size()) {
        s.log.WriteEvent(L" - Failed (key already exists)");
        return;
    }
    std::vector<std::wstring> undo;
    for (std::size_t i = firstMissing; i < levels.size(); ++i) {
        // A path that names no hive is kept as written, as its statement was.
        const std::wstring path = run.hiveName().empty() ? levels[i] : run.hiveName() + L"\\" + levels[i];
        undo.push_back(journal::UndoDeleteKey(run.view(), path));
    }
    run.Prepare(undo);
    const LONG rc = engine::CreateKey(s, run.root(), run.subkey());
    if (rc != ERROR_SUCCESS) return run.Failed(rc);
    run.Succeeded();
}

// The data line of the statement's data file; nothing when the file cannot
// be read or is shorter.
std::optional<std::wstring> DataFromFile(RunState& s, const RegistryStatement& st) {
    try {
        const fileio::FileContents contents = s.files.GetContents(st.DataFile, fileio::kCodePageAuto);
        return DataLine(contents.text, st.DataLine);
    } catch (const base::RuntimeError&) {
        return std::nullopt;
    }
}

void SetKeyValue(RunState& s, const RegistryStatement& st) {
    Statement run(s, st, st.Text);
    const bool isDword = base::EqualsNoCase(st.Type, L"DWORD");
    if (!isDword && !base::EqualsNoCase(st.Type, L"STRING")) return run.Failed(-1);

    std::wstring data = st.Data;
    if (!st.DataFile.empty())
        if (auto line = DataFromFile(s, st)) data = *line;
    std::optional<std::uint32_t> number;
    if (isDword && !(number = ParseDword(data))) return run.Failed(-1);

    const engine::RegistryValue old = engine::ReadValue(s, run.root(), run.subkey(), st.ValueName);
    if (st.Condition != definition::kNotGivenMark) {
        ConditionCheck check{st.Condition, isDword, std::nullopt, s.FoundFolder};
        if (old.read()) check.current = old.text;
        if (!EvaluateCondition(check).holds) return run.Failed(-1);
    }

    // A value that was there before is given back as it was (its own type
    // and bytes), even for a statement that is to stay: the uninstaller only
    // restores it, it never removes it.
    const auto oldRaw = engine::ReadRawValue(s, run.root(), run.subkey(), st.ValueName);
    if (oldRaw) run.Prepare({RestoringLine(run.view(), st.Key, st.ValueName, oldRaw)}, true);
    else run.Prepare({journal::UndoDeleteValue(run.view(), st.Key, st.ValueName)});
    const LONG rc = isDword ? engine::SetValue(s, run.root(), run.subkey(), st.ValueName, DWORD{*number})
                            : engine::SetValue(s, run.root(), run.subkey(), st.ValueName, data);
    if (rc != ERROR_SUCCESS) return run.Failed(rc);
    if (oldRaw) s.log.WriteEvent(L" - Success");
    else run.Succeeded();
}

}  // namespace

bool DefaultRegistryViewIs64(const RunState& s) {
    return s.InstallAs64Bit && s.ProcessRegistryAs64Bit && s.os.OsIs64Bit;
}

void ProcessRegistryStatements(RunState& s, RegistryPass pass) {
    const definition::InstallItems& items = s.items;
    switch (pass) {
        case RegistryPass::DeleteValue:
            for (const RegistryStatement& st : items.DeleteValueStatements) DeleteValue(s, st);
            break;
        case RegistryPass::DeleteKey:
            for (const RegistryStatement& st : items.DeleteKeyStatements) DeleteKey(s, st);
            break;
        case RegistryPass::CreateKey:
            for (const RegistryStatement& st : items.CreateKeyStatements) CreateKey(s, st);
            break;
        case RegistryPass::SetKeyValue:
            for (const RegistryStatement& st : items.SetKeyValueStatements) SetKeyValue(s, st);
            break;
    }
}

}  // namespace engine
