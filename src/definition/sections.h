// Where each section of the definition starts and ends.  A section is found
// by its tag anywhere in a line; the last line holding a tag wins.
#pragma once

#include "definition/definition_lines.h"

#include <array>
#include <string_view>

namespace definition {

enum class Section {
    ProgramInfo,
    PublisherInfo,
    Gui,
    UpgradeFiles,
    Install,
    Links,
    Registry,
    UninstallFiles,
    UninstallRegistry,
    Disclaimer,
    Miscellaneous,
    RunPrograms,
    UninstallRunPrograms,
    Prerequisites,
    Distribution,
    MsgOnStartup,
    MsgOnFolderChange,
    MsgOnSuccessEnd,
};
inline constexpr std::size_t kSectionCount = 18;

struct SectionTag {
    Section section;
    std::wstring_view startTag;
    std::wstring_view endTag;
};
extern const std::array<SectionTag, kSectionCount> kSectionTags;

// Line numbers (1-based) of the start and end tags; 0 when absent.
struct SectionBounds {
    int start = 0;
    int end = 0;
    bool Exists() const { return start > 0 && end > 0; }
};

class SectionTable {
public:
    SectionBounds& operator[](Section s) { return bounds_[static_cast<std::size_t>(s)]; }
    const SectionBounds& operator[](Section s) const {
        return bounds_[static_cast<std::size_t>(s)];
    }

private:
    std::array<SectionBounds, kSectionCount> bounds_{};
};

// Throws DefinitionError when <PROGRAMINFO> or <INSTALL> lacks its start or
// end tag.
SectionTable FindSections(const DefinitionLines& lines);
// The tags as found, whatever is missing (the package check names them).
SectionTable ScanSections(const DefinitionLines& lines);

}  // namespace definition
