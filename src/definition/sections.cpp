#include "definition/sections.h"

#include "base/text.h"
#include "definition/definition_errors.h"

namespace definition {

const std::array<SectionTag, kSectionCount> kSectionTags = {{
    {Section::ProgramInfo, L"<PROGRAMINFO>", L"</PROGRAMINFO>"},
    {Section::PublisherInfo, L"<PUBLISHERINFO>", L"</PUBLISHERINFO>"},
    {Section::Gui, L"<GUI>", L"</GUI>"},
    {Section::UpgradeFiles, L"<UPGRADEFILES>", L"</UPGRADEFILES>"},
    {Section::Install, L"<INSTALL>", L"</INSTALL>"},
    {Section::Links, L"<LINKS>", L"</LINKS>"},
    {Section::Registry, L"<REGISTRY>", L"</REGISTRY>"},
    {Section::UninstallFiles, L"<UNINSTALLFILES>", L"</UNINSTALLFILES>"},
    {Section::UninstallRegistry, L"<UNINSTALLREGISTRY>", L"</UNINSTALLREGISTRY>"},
    {Section::Disclaimer, L"<DISCLAIMER>", L"</DISCLAIMER>"},
    {Section::Miscellaneous, L"<MISCELLANEOUS>", L"</MISCELLANEOUS>"},
    {Section::RunPrograms, L"<RUNPROGRAMS>", L"</RUNPROGRAMS>"},
    {Section::UninstallRunPrograms, L"<UNINSTALLRUNPROGRAMS>", L"</UNINSTALLRUNPROGRAMS>"},
    {Section::Prerequisites, L"<PREREQUISITES>", L"</PREREQUISITES>"},
    {Section::Distribution, L"<DISTRIBUTION>", L"</DISTRIBUTION>"},
    {Section::MsgOnStartup, L"MSGONSTARTUP:", L"/ENDMSGONSTARTUP"},
    {Section::MsgOnFolderChange, L"MSGONFOLDERCHANGE:", L"/ENDMSGONFOLDERCHANGE"},
    {Section::MsgOnSuccessEnd, L"MSGONSUCCESSEND:", L"/ENDMSGONSUCCESSEND"},
}};

SectionTable FindSections(const DefinitionLines& lines) {
    const SectionTable table = ScanSections(lines);
    for (Section required : {Section::ProgramInfo, Section::Install}) {
        const SectionBounds bounds = table[required];
        const SectionTag& tag = kSectionTags[static_cast<std::size_t>(required)];
        if (bounds.start > 0 && bounds.end == 0) throw UnclosedSectionError(bounds.start, tag.startTag, tag.endTag);
        if (bounds.start == 0 && bounds.end > 0) throw UnopenedSectionError(bounds.end, tag.startTag, tag.endTag);
        if (bounds.start == 0 || bounds.end == 0) throw MissingSectionsError();
    }
    return table;
}

SectionTable ScanSections(const DefinitionLines& lines) {
    SectionTable table;
    for (int n = 1; n <= LineCount(lines); ++n) {
        const std::wstring upper = base::UpperCase(base::Trim(LineAt(lines, n)));
        for (const auto& tag : kSectionTags) {
            if (upper.find(tag.startTag) != std::wstring::npos) table[tag.section].start = n;
            if (upper.find(tag.endTag) != std::wstring::npos) table[tag.section].end = n;
        }
    }
    return table;
}

}  // namespace definition
