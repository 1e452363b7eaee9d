// The uninstall definition file beside an installed program, as the
// uninstaller and later setups read it: the record, its registry undo lines
// and the changes whose undo removes the installation.  Input: the file's
// bytes; a form feed character in the text starts the overwrite backups'
// index that belongs to it.
#include "journal/account_right_lines.h"
#include "journal/installed_record.h"
#include "fuzz_support.h"

namespace {

using journal::UndoLine;

// The key as the writer names it: the hive, then the key below it.
std::wstring KeyOf(const UndoLine& u) { return u.hive + L"\\" + u.subkey; }

std::wstring Rewritten(const UndoLine& u) {
    switch (u.kind) {
        case UndoLine::Kind::DeleteValue: return journal::UndoDeleteValue(u.view, KeyOf(u), u.valueName);
        case UndoLine::Kind::SetValue: return journal::UndoSetValue(u.view, KeyOf(u), u.valueName, u.data, u.dword);
        case UndoLine::Kind::CreateKey: return journal::UndoCreateKey(u.view, KeyOf(u));
        case UndoLine::Kind::DeleteKey: return journal::UndoDeleteKey(u.view, KeyOf(u));
    }
    return {};
}

bool Same(const UndoLine& a, const UndoLine& b) {
    return a.kind == b.kind && a.view == b.view && a.hive == b.hive && a.subkey == b.subkey &&
           a.valueName == b.valueName && a.data == b.data && a.dword == b.dword && a.rawType == b.rawType;
}

void CheckUndoLine(const std::wstring& line) {
    const std::optional<UndoLine> undo = journal::ParseUndoLine(line);
    if (!undo) return;
    if (undo->rawType) {
        // The registry's value types are 32-bit numbers.
        fuzz::Check(*undo->rawType <= 0xFFFFFFFFul, "a value type beyond 32 bits");
        fuzz::Check(journal::BytesFromHex(undo->data).has_value(), "raw data that is no byte string");
        return;
    }
    // What the writer makes of a line read is read the same way again, so
    // that an uninstaller reading a record it rewrote undoes the same change.
    std::optional<UndoLine> again = journal::ParseUndoLine(Rewritten(*undo));
    fuzz::Check(again.has_value(), "an undo line written back is refused");
    if (again->rawType == journal::kRegSz) {
        // Text the line form cannot carry comes back as a string's bytes.
        std::vector<unsigned char> bytes;
        for (wchar_t c : undo->data) bytes.insert(bytes.end(), {static_cast<unsigned char>(c & 0xFF),
                                                                 static_cast<unsigned char>((c >> 8) & 0xFF)});
        bytes.insert(bytes.end(), {0, 0});
        fuzz::Check(journal::BytesFromHex(again->data) == bytes, "a string written as bytes reads otherwise");
        again->data = undo->data;
        again->rawType.reset();
    }
    fuzz::Check(Same(*again, *undo), "an undo line written back reads otherwise");
}

// The uninstaller gives back or takes back an account right from what it
// reads of a "MODIFYRIGHTS:" line; the line the setup writes for that undo
// reads the same.
void CheckAccountRightLine(const std::wstring& line) {
    const std::optional<journal::AccountRightUndo> undo = journal::ParseAccountRightUndoLine(line);
    if (!undo) return;
    const std::optional<journal::AccountRightUndo> again =
        journal::ParseAccountRightUndoLine(journal::AccountRightUndoLine(undo->account, undo->add, undo->right));
    fuzz::Check(again && again->account == undo->account && again->add == undo->add && again->right == undo->right,
                "an account-right line written back reads otherwise");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::wstring file = fuzz::FileText(fuzz::Bytes(data, size));
    const std::size_t split = file.find(L'\f');
    const std::optional<std::wstring> index =
        split == std::wstring::npos ? std::nullopt : std::optional<std::wstring>(file.substr(split + 1));
    const std::optional<journal::InstalledRecord> record = journal::ParseInstalledRecord(file.substr(0, split));
    if (!record) return 0;
    fuzz::Check(!record->name.empty(), "a record without a name");

    for (const std::wstring& line : record->registryLines) CheckUndoLine(line);
    for (const std::wstring& line : record->notHandled) CheckAccountRightLine(line);
    const std::vector<journal::Change> changes = journal::RecordedChanges(*record, index);
    fuzz::Check(changes.size() >= record->files.size() + record->registryLines.size(), "recorded changes lost");
    journal::OverwriteBackupFolder(*record);
    return 0;
}
