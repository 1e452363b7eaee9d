// <REGISTRY>: the four statement kinds
//   CREATEKEY:key   DELETEKEY:key   DELETEVALUE:key<VALUE>name
//   SETKEYVALUE:key<VALUE>name<TO>data[<TYPE>type][<IF>condition]
//               [<USING>file[<LINENUM>n]]
// each optionally starting with "[KEEP]" and then "[64BIT]" or "[32BIT]";
// and <UNINSTALLREGISTRY>, whose statements go to the uninstaller as written.
#include <array>

#include "base/text.h"
#include "definition/items_messages.h"
#include "definition/items_sections.h"

namespace definition::items {
namespace {

constexpr auto npos = std::wstring_view::npos;

// The uninstaller keeps at most this many statements' changes in place.
constexpr int kKeepLimit = 50;

// Gives the trimmed text from `from` up to `to`, or up to the end when `to` is npos; `from` must
// not pass the end.
std::wstring Trimmed(std::wstring_view text, std::size_t from, std::size_t to = npos) {
    if (to == npos) to = text.size();
    return base::TrimmedCopy(text.substr(from, to - from));
}

// Matches without regard to case and trims what follows, so blanks may stand between "[KEEP]" and
// "[64BIT]".
bool TakePrefix(std::wstring_view& text, std::wstring_view prefix) {
    if (!base::StartsWithNoCase(text, prefix)) return false;
    text = base::Trim(text.substr(prefix.size()));
    return true;
}

// The kept-statement count lives in the parser, so one parser must cover a whole section for the
// limit to apply.
class RegistryParser {
public:
    RegistryParser(const ItemsContext& context, InstallItems& items)
        : context_(context), items_(items) {}

    // Each key is tested on its own, so a line that holds two keys adds a statement to two lists.
    void ParseLine(std::wstring_view line) {
        if (const std::size_t at = FindMarker(line, L"CREATEKEY:"); at != npos)
            AddKeyStatement(line, at + 10, items_.CreateKeyStatements);
        if (const std::size_t at = FindMarker(line, L"DELETEKEY:"); at != npos)
            AddKeyStatement(line, at + 10, items_.DeleteKeyStatements);
        if (const std::size_t at = FindMarker(line, L"DELETEVALUE:"); at != npos)
            AddDeleteValue(line, at + 12);
        if (const std::size_t at = FindMarker(line, L"SETKEYVALUE:"); at != npos)
            AddSetKeyValue(line, at, at + 12);
    }

private:
    // The text after the statement key, without the "[KEEP]" and view
    // prefixes, which set the statement's flags.
    std::wstring_view StatementText(std::wstring_view line, std::size_t from,
                                    RegistryStatement& statement) {
        // "[KEEP]" is recognised only before the view prefix; in "[64BIT][KEEP]" the "[KEEP]"
        // stays in the key text.
        std::wstring_view text = base::Trim(line.substr(from));
        if (TakePrefix(text, L"[KEEP]")) statement.Keep = true;
        if (TakePrefix(text, L"[64BIT]"))
            statement.View = 64;
        else if (TakePrefix(text, L"[32BIT]"))
            statement.View = 32;
        // Text keeps the whole line, with the statement key and its prefixes.
        statement.Text = std::wstring(line);
        return text;
    }

    void Store(RegistryStatement statement, std::vector<RegistryStatement>& list) {
        // The counter grows only for kept statements, so the 51st kept statement and every one
        // after it are stored without Keep.
        if (statement.Keep && ++keptCount_ > kKeepLimit) statement.Keep = false;
        // "(DEFAULT)", in any case, becomes an empty name.
        if (base::EqualsNoCase(statement.ValueName, L"(DEFAULT)")) statement.ValueName.clear();
        list.push_back(std::move(statement));
    }

    void AddKeyStatement(std::wstring_view line, std::size_t from,
                         std::vector<RegistryStatement>& list) {
        RegistryStatement statement;
        statement.Key = std::wstring(StatementText(line, from, statement));
        Store(std::move(statement), list);
    }

    void AddDeleteValue(std::wstring_view line, std::size_t from) {
        RegistryStatement statement;
        const std::wstring_view text = StatementText(line, from, statement);
        const std::size_t value = FindMarker(text, L"<VALUE>");
        // Without "<VALUE>" the statement is dropped without a message.
        if (value == npos) return;
        statement.Key = Trimmed(text, 0, value);
        statement.ValueName = Trimmed(text, value + 7);
        Store(std::move(statement), items_.DeleteValueStatements);
    }

    void AddSetKeyValue(std::wstring_view line, std::size_t key, std::size_t from) {
        RegistryStatement statement;
        const std::wstring_view text = StatementText(line, from, statement);
        const std::size_t value = FindMarker(text, L"<VALUE>");
        // The search for "<TO>" begins at "<VALUE>"; when "<VALUE>" is missing, it starts from
        // npos and finds nothing.
        const std::size_t to = FindMarker(text, L"<TO>", value);
        // The last test refuses a line whose first "<TO>" stands before the "SETKEYVALUE:" key.
        if (value == npos || to == npos || FindMarker(line, L"<TO>") < key) {
            if (context_.showMessage) context_.showMessage(kIncompleteSetKeyValueMessage);
            return;
        }
        statement.Key = Trimmed(text, 0, value);
        statement.ValueName = Trimmed(text, value + 7, to);

        const std::size_t afterTo = to + 4;
        const std::size_t type = FindMarker(text, L"<TYPE>", afterTo);
        const std::size_t condition = FindMarker(text, L"<IF>", afterTo);
        const std::size_t dataFile = FindMarker(text, L"<USING>", afterTo);

        // A part without a following marker runs to "<USING>" when one
        // comes, so that the data-file clause never ends up in a value.
        const auto endOf = [&](std::size_t begin, std::size_t next) {
            if (next != npos && next > begin) return next;
            return dataFile != npos && dataFile > begin ? dataFile : text.size();
        };

        // The data ends at "<TYPE>" when there is one, otherwise at "<IF>", and otherwise at
        // "<USING>" or at the end, through endOf.
        const std::size_t dataEnd = type != npos ? type : condition;
        statement.Data = Trimmed(text, afterTo, endOf(afterTo, dataEnd));

        statement.Type = L"STRING";
        // When "<IF>" comes before "<TYPE>", the type is not read and stays STRING.
        if (type != npos && !(condition != npos && condition < type))
            statement.Type = base::UpperCase(Trimmed(text, type + 6, endOf(type + 6, condition)));

        if (condition != npos)
            statement.Condition = Trimmed(text, condition + 4, endOf(condition + 4, npos));

        if (dataFile != npos) {
            // "<LINENUM>" is searched only after "<USING>"; the file name runs up to it, or to the
            // end.
            const std::size_t lineNumber = FindMarker(text, L"<LINENUM>", dataFile);
            statement.DataFile = Trimmed(text, dataFile + 7, lineNumber);
            // A line number beyond the 16-bit range ends the run through IntegerOrFail.
            if (lineNumber != npos) statement.DataLine = IntegerOrFail(text.substr(lineNumber + 9));
        }
        Store(std::move(statement), items_.SetKeyValueStatements);
    }

    const ItemsContext& context_;
    InstallItems& items_;
    int keptCount_ = 0;
};

}  // namespace

void ParseRegistrySection(SectionLines lines, const ItemsContext& context, InstallItems& items) {
    RegistryParser parser(context, items);
    // Lines are trimmed first; an empty line matches no key.
    for (const std::wstring& raw : lines) parser.ParseLine(base::Trim(raw));
}

void ParseUninstallRegistrySection(SectionLines lines, InstallItems& items) {
    constexpr std::array<std::wstring_view, 4> kKeys{L"DELETEKEY:", L"SETKEYVALUE:",
                                                     L"DELETEVALUE:", L"CREATEKEY:"};
    for (const std::wstring& raw : lines) {
        const std::wstring_view line = base::Trim(raw);
        // Each key found adds its own entry, running from that key to the end of the line, in the
        // order of kKeys rather than the order in the line.
        for (std::wstring_view key : kKeys) {
            const std::size_t at = FindMarker(line, key);
            if (at != npos) items.UninstallRegistryLines.emplace_back(line.substr(at));
        }
    }
}

}  // namespace definition::items
