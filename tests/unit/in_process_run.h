// A whole run of Setup in this test's own process: the package folder is
// made in a temporary folder of its own, the run reads its definition there
// (named on the command line, as a package author does) and ends with its
// exit code.  The process's temporary folder points into the package's
// while the run lasts, so the silent report lands where the test reads it.
#pragma once

#include <string>
#include <vector>

namespace in_process {

class Package {
public:
    explicit Package(const std::wstring& name);
    ~Package();
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    // UTF-8 without a byte-order mark, with the flag file that lets Setup
    // read a loose definition.
    void WriteDefinition(const std::wstring& text) const;
    void WriteFile(const std::wstring& relative, const std::string& bytes) const;
    // The shipped uninstaller beside the definition: the tests' program
    // does not carry it as Setup.exe does.
    void PlaceUninstaller() const;
    std::wstring Path(const std::wstring& relative) const { return folder_ + L"\\" + relative; }
    // The process's temporary folder while the package lives.
    const std::wstring& TempFolder() const { return temp_; }

    // Runs Setup with these switches, without its fixed waits; its exit code.
    int Run(const std::wstring& switches) const;
    // The lines of the silent report the last run wrote; none without one.
    std::vector<std::wstring> SilentReport() const;

private:
    std::wstring folder_, temp_, oldTemp_, oldTmp_, oldCurrent_;
};

// A value of an Add/Remove Programs entry ("<name> <version>") in the
// 32-bit view of the machine's part; empty when there is none.
std::wstring EntryValue(const std::wstring& entry, const wchar_t* name);
// Runs a command line and waits for it (a minute at most); its exit code.
unsigned long RunAndWait(std::wstring command);
// Runs the removal the entry names, so that the next run of the tests finds
// nothing of this one installed.
void RemoveInstalled(const std::wstring& entry);

// The windows made on this thread while it lives, by class name, leaving
// out message-only windows and COM's hidden one, which nobody sees: a
// silent run makes none.
class WindowWatch {
public:
    WindowWatch();
    ~WindowWatch();
    WindowWatch(const WindowWatch&) = delete;
    WindowWatch& operator=(const WindowWatch&) = delete;
    std::vector<std::wstring> Made() const;
};

}  // namespace in_process
