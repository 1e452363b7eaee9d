// The one-line items of <MISCELLANEOUS>: account rights and file-type
// associations.  Each parser is given the text after the item's key.
#pragma once

#include "definition/definition_blocks.h"

#include <optional>
#include <string_view>

namespace definition {

// "MODIFYRIGHTS: account <TYPE> ADD|REM <RIGHT> right [<NOUNINSTALL>]".
// Throws DefinitionError when a marker is missing or the type is neither.
AccountRightItem ParseAccountRightLine(std::wstring_view value);

// "FILETYPEASSOCIATE: ext <WITH> program [<ICON> icon] [<USERCHOICE>]";
// nothing when "<WITH>" is missing (the line is ignored).
std::optional<FileTypeAssociation> ParseFileTypeAssociationLine(std::wstring_view value);

}  // namespace definition
