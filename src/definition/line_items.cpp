/*
 * Splits the one-line <MISCELLANEOUS> items at their markers. Each parser searches an upper-case
 * copy so markers match in any case, then cuts the pieces out of the original text at the
 * positions found and trims them, so account, rights, extension, program and icon keep their case.
 */
#include "definition/line_items.h"

#include "base/text.h"
#include "definition/definition_errors.h"

#include <string>

namespace definition {

namespace {

constexpr auto npos = std::wstring::npos;

std::wstring TrimmedPart(std::wstring_view value, std::size_t begin, std::size_t end) {
    return base::TrimmedCopy(value.substr(begin, end - begin));
}

}  // namespace

AccountRightItem ParseAccountRightLine(std::wstring_view value) {
    const std::wstring upper = base::UpperCase(value);
    const std::size_t typeAt = upper.find(L"<TYPE>");
    if (typeAt == npos) throw ModifyRightsTypeMissingError();
    const std::size_t rightAt = upper.find(L"<RIGHT>");
    // A <RIGHT> that stands before <TYPE> counts as missing, since the type text must lie between
    // the two markers.
    if (rightAt == npos || rightAt < typeAt) throw ModifyRightsRightMissingError();

    AccountRightItem item;
    item.Account = TrimmedPart(value, 0, typeAt);
    const std::wstring_view type = std::wstring_view(upper).substr(typeAt, rightAt - typeAt);
    // REM is tested first, so a type text holding both words removes the right.
    if (type.find(L"REM") != npos) item.Add = false;
    else if (type.find(L"ADD") != npos) item.Add = true;
    else throw ModifyRightsInvalidTypeError();

    // 7 is the length of "<RIGHT>"; <NOUNINSTALL> is looked for only after it, and ends the rights
    // text.
    const std::size_t rightsBegin = rightAt + 7;
    const std::size_t noUninstallAt = upper.find(L"<NOUNINSTALL>", rightsBegin);
    item.NoUninstall = noUninstallAt != npos;
    item.Rights = TrimmedPart(value, rightsBegin, item.NoUninstall ? noUninstallAt : value.size());
    return item;
}

std::optional<FileTypeAssociation> ParseFileTypeAssociationLine(std::wstring_view value) {
    const std::wstring upper = base::UpperCase(value);
    const std::size_t withAt = upper.find(L"<WITH>");
    if (withAt == npos) return std::nullopt;

    FileTypeAssociation item;
    item.Extension = TrimmedPart(value, 0, withAt);
    // An extension without any dot gets one in front: "txt" becomes ".txt", while "a.b" stays as
    // written.
    if (item.Extension.find(L'.') == npos) item.Extension.insert(0, L".");

    const std::size_t programBegin = withAt + 6;
    const std::size_t iconAt = upper.find(L"<ICON>", programBegin);
    const std::size_t partBegin = iconAt != npos ? iconAt + 6 : programBegin;
    const std::size_t userChoiceAt = upper.find(L"<USERCHOICE>", partBegin);
    const std::size_t partEnd = userChoiceAt != npos ? userChoiceAt : value.size();
    if (iconAt != npos) {
        item.Program = TrimmedPart(value, programBegin, iconAt);
        item.Icon = TrimmedPart(value, partBegin, partEnd);
    } else {
        item.Program = TrimmedPart(value, programBegin, partEnd);
        // Without <ICON> the program doubles as its icon.
        item.Icon = item.Program;
    }
    // Unlike the search above, this one starts at the line's beginning, so a <USERCHOICE>
    // anywhere, even before <WITH>, sets the flag.
    item.UserChoice = upper.find(L"<USERCHOICE>") != npos;
    return item;
}

}  // namespace definition
