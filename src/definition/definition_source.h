// Where the definition comes from: the resource carried in the program, or a
// "KVXset.dat" file beside it.  A package under construction (the authoring
// tool installed, or its flag file present) prefers the file; the patch
// setup stub ("/PS") ships the file on purpose.
#pragma once

namespace definition {

inline constexpr const wchar_t* kDefinitionFileName = L"KVXset.dat";
inline constexpr const wchar_t* kBuilderFlagFileName = L"bp-kvxsetflag.dat";
inline constexpr int kDefinitionResourceId = 17;  // RCDATA

enum class DefinitionSource { File, Resource, None };

struct DefinitionSourceFacts {
    bool fileExists = false;      // "KVXset.dat" in the current directory
    bool resourceExists = false;  // RCDATA 17 loads
    bool flagFileExists = false;  // "bp-kvxsetflag.dat" in the current directory
    bool builderPresent = false;  // the authoring tool is installed
    bool patchStub = false;       // "/PS" on the command line
};

// None means the definition cannot be loaded (language string 34, exit code 1).
DefinitionSource ChooseDefinitionSource(const DefinitionSourceFacts& facts);

}  // namespace definition
