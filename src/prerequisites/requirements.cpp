/*
 * Checks the computer against the definition's hardware settings and builds the texts of a failed
 * disk-space check. CheckSystemRequirements measures once into a Measurements value, then the
 * checks read it in a fixed order. Each failing check calls base::Stop with a shown message, a
 * silent text and an exit code, so the first failure ends the run. Disk space is checked
 * separately for one drive letter, and the caller decides what the result means.
 */
#include "prerequisites/requirements.h"

#include "base/exit_codes.h"
#include "base/text.h"
#include "prerequisites/size_rules.h"
#include "machine/system_measurements.h"

namespace prerequisites {

namespace {

using definition::LangString;

// memoryTotal stays empty unless memory is required. processors and measuredMegahertz stay zero
// unless a speed or a core count is required. bits starts at -1, which the colour-depth check
// treats as unknown unless MeasureDisplay sets it.
struct Measurements {
    std::wstring memoryTotal;
    machine::ProcessorFacts processors;
    std::uint32_t measuredMegahertz = 0;
    int width = 0, height = 0, bits = -1;
};

Measurements Measure(const RequirementContext& c) {
    Measurements m;
    const std::wstring separator = machine::DecimalSeparator();
    // The measured total is snapped to a usual size before it is compared and shown, e.g. 1022M
    // becomes 1G.
    if (!c.settings.RamRequired.empty()) m.memoryTotal = SnapMemoryText(machine::MeasureMemory().total, separator);
    if (!c.settings.CpuRequired.empty() || c.settings.CpuCount > 0) {
        m.processors = machine::MeasureProcessors();
        // With CpuAll, or when the first processor's speed is 0, the total over all processors is
        // compared; otherwise the first processor's speed is used.
        m.measuredMegahertz = c.settings.CpuAll || m.processors.firstMegahertz == 0 ? m.processors.totalMegahertz
                                                                           : m.processors.firstMegahertz;
    }
    machine::MeasureDisplay(m.width, m.height, m.bits);
    return m;
}

// English texts name both sides; other languages say what is needed with
// the translated "must have" and "or greater".
std::wstring Needed(const RequirementContext& c, const std::wstring& english, const std::wstring& item) {
    if (c.LanguageIsEnglish()) return english;
    return c.LangText(LangString::ComputerMustHave) + L" " +
           c.FillLangText(LangString::OrGreater, item, L"");
}

// Stops the run. The item becomes the thing the computer "must have" in the non-English text.
[[noreturn]] void Fail(RequirementContext& c, const std::wstring& english, const std::wstring& item,
                       const std::wstring& silent, int exitCode) {
    base::Stop(c.notices, Needed(c, english, item), silent, exitCode);
}

void CheckMemory(RequirementContext& c, const Measurements& m) {
    if (c.settings.RamRequired.empty()) return;
    if (MemoryMeetsRequirement(m.memoryTotal, c.settings.RamRequired, machine::DecimalSeparator())) return;
    const std::wstring ram = base::TrimmedCopy(c.settings.RamRequired);
    const std::wstring tail = L"your computer must have " + ram + L"B of memory (RAM). Your computer only has " +
                              m.memoryTotal + L"B of memory.";
    Fail(c, L"Error: To install this program, " + tail, ram + L"B RAM (memory)",
         L"Not enough memory (RAM). Your computer must have " + ram + L"B of memory (RAM). Your computer only has " +
             m.memoryTotal + L"B of memory.",
         31);
}

void CheckSpeed(RequirementContext& c, const Measurements& m) {
    if (c.settings.CpuRequired.empty() || m.measuredMegahertz == 0) return;  // no speed known: cannot tell
    // The requirement is turned into whole megahertz first: "2.4G" gives 2400, which a 2400 MHz
    // processor meets.
    if (m.measuredMegahertz >= RequiredMegahertz(c.settings.CpuRequired)) return;
    const std::wstring required = RequiredSpeedText(c.settings.CpuRequired);
    const std::wstring which = c.settings.CpuAll ? L"CPU speed (total of all processors/cores)" : L"CPU speed";
    const std::wstring tail = L"your computer's " + which + L" must be at least " + required +
                              L". Your computer's CPU speed is " + std::to_wstring(m.measuredMegahertz) + L" Mhz.";
    Fail(c, L"Error: To install this program, " + tail, required + L" CPU",
         L"Not enough CPU speed. Your computer's " + which + L" must be at least " + required +
             L". Your computer's CPU speed is " + std::to_wstring(m.measuredMegahertz) + L" Mhz.",
         32);
}

void CheckCores(RequirementContext& c, const Measurements& m) {
    const int found = m.processors.count;
    // Skipped when no count is required or none was measured (0 or less). A shortfall stops with
    // the same exit code as the speed check.
    if (c.settings.CpuCount <= 0 || found <= 0 || found >= c.settings.CpuCount) return;
    const std::wstring required = std::to_wstring(c.settings.CpuCount);
    base::Stop(c.notices, c.FillLangText(LangString::NotEnoughProcessors, required, std::to_wstring(found)),
                   L"Not enough CPU cores/processors. You must have at least " + required + L". You only have " +
                       std::to_wstring(found) + L".",
                   base::kExitProcessorTooSlow);
}

void CheckResolution(RequirementContext& c, const Measurements& m) {
    if (c.settings.VideoResWidth <= 0) return;
    // Both dimensions must reach the required ones. A required height of 0 leaves only the width
    // to check.
    if (m.width >= c.settings.VideoResWidth && m.height >= c.settings.VideoResHeight) return;
    const std::wstring needed = std::to_wstring(c.settings.VideoResWidth) + L"x" + std::to_wstring(c.settings.VideoResHeight);
    const std::wstring actual = std::to_wstring(m.width) + L"x" + std::to_wstring(m.height);
    const std::wstring tail = L"a display resolution of at least " + needed +
                              L". Your computer's display resolution is " + actual + L".";
    Fail(c, L"Error: To install this program, your computer must have " + tail,
         needed + L" " + c.LangText(LangString::DisplayResolution),
         L"Display resolution inadequate. Your computer must have " + tail, 33);
}

void CheckColourDepth(RequirementContext& c, const Measurements& m) {
    // An unmeasured depth (0 or -1) never stops the run.
    if (c.settings.VideoBit <= 0 || m.bits <= 0 || m.bits >= c.settings.VideoBit) return;
    const std::wstring bits = std::to_wstring(c.settings.VideoBit);
    const std::wstring tail = L"a display resolution with at least " + bits +
                              L" bits. Your computer's display resolution only has " + std::to_wstring(m.bits) +
                              L" bits.";
    Fail(c, L"Error: To install this program, your computer must have " + tail,
         std::to_wstring(c.settings.VideoResWidth) + L"x" + std::to_wstring(c.settings.VideoResHeight) + L"x" + bits + L" " +
             c.LangText(LangString::DisplayResolution),
         L"Display color depth inadequate. Your computer must have " + tail, 34);
}

}  // namespace

void CheckSystemRequirements(RequirementContext& c) {
    const Measurements m = Measure(c);
    CheckMemory(c, m);
    CheckSpeed(c, m);
    CheckCores(c, m);
    CheckResolution(c, m);
    CheckColourDepth(c, m);
}

DiskSpaceCheck CheckDiskSpace(wchar_t driveLetter, const std::wstring& requirement) {
    DiskSpaceCheck check;
    const machine::SizeTexts disk = machine::MeasureDisk(std::wstring(1, driveLetter));
    if (disk.free.empty()) return check;  // an unreadable drive does not stop the installation
    check.freeText = disk.free;
    check.totalText = disk.total;
    // result stays -1 only when the free text is empty. DiskMeetsRequirement also passes texts it
    // cannot judge, such as "0B" or a negative value, so those give 1.
    check.result = DiskMeetsRequirement(disk.free, requirement, machine::DecimalSeparator()) ? 1 : 0;
    return check;
}

DiskSpaceMessages DiskSpaceFailure(const RequirementContext& c, const std::wstring& freeText) {
    // The requirement is trimmed once, and both texts share it.
    const std::wstring hd = base::TrimmedCopy(c.settings.HdRequired);
    DiskSpaceMessages texts;
    // English gets the full sentence with the drive's free space. Other languages get the
    // translated "must have" with the required size, without the free space.
    texts.shown = c.LanguageIsEnglish()
                      ? L"Error: The drive you selected does not have enough disk space to install this program. "
                        L"This program requires " + hd + L"B of space.  The drive you selected has " + freeText +
                            L"B of space. Please select a different drive."
                      : c.LangText(LangString::ComputerMustHave) + L" " + hd + L"B HD disk space.";
    texts.silent = L"Not enough disk space to install. " + hd + L"B of space is required, but your default drive "
                   L"only has " + freeText + L"B of space.";
    return texts;
}

}  // namespace prerequisites
