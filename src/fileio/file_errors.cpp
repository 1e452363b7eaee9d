/*
 * Turns system error codes into the layer's run-time errors: NamesOf gives each operation's source
 * and description prefix, DescriptionOf the usual text of each layer number, and FileError picks
 * between a mapped error and an unmapped one naming the operation.
 */
#include "fileio/file_errors.h"

#include <string>

namespace fileio {

namespace {

struct OperationNames {
    const wchar_t* source;
    const wchar_t* descriptionPrefix;
};

OperationNames NamesOf(FileOperation operation) {
    switch (operation) {
        case FileOperation::OpenForOutput: return {L"OpenForOutput", L"OpenForOutput error "};
        case FileOperation::OpenForAppend: return {L"OpenForAppend", L"OpenForAppend error "};
        case FileOperation::OpenForInput: return {L"OpenForInput", L"OpenForInput error "};
        case FileOperation::GetContents: return {L"GetContents function", L"GetContents error "};
        case FileOperation::OpenBinary: return {L"OpenBinary", L"OpenBinary error "};
    }
    // Reached only for a value outside the enum; both texts are then empty.
    return {L"", L""};
}

const wchar_t* DescriptionOf(std::int32_t number) {
    switch (number) {
        case kErrorOutOfMemory: return L"Out of memory";
        case kErrorBadFileNumber: return L"Bad file name or number";
        case kErrorFileNotFound: return L"File not found";
        case kErrorFileAlreadyOpen: return L"File already open";
        case kErrorDeviceIo: return L"Device I/O error";
        case kErrorFileAlreadyExists: return L"File already exists";
        case kErrorTooManyFiles: return L"Too many files";
        case kErrorPermissionDenied: return L"Permission denied";
        case kErrorPathFileAccess: return L"Path/File access error";
        // Any other number gets an empty description.
        default: return L"";
    }
}

}  // namespace

std::wstring_view SourceOf(FileOperation operation) { return NamesOf(operation).source; }

// Several system codes fold into each of the three layer numbers; every unlisted code gives 0,
// which FileError treats as unmapped.
std::int32_t MapSystemError(std::uint32_t systemError) {
    switch (systemError) {
        case 2: case 3: case 20: case 53: case 110: case 123: return kErrorFileNotFound;
        case 5: case 12: case 19: case 29: case 65: return kErrorPermissionDenied;
        case 183: return kErrorFileAlreadyExists;
        default: return 0;
    }
}

base::RuntimeError FileError(std::uint32_t systemError, FileOperation operation) {
    const OperationNames names = NamesOf(operation);
    if (const std::int32_t number = MapSystemError(systemError); number != 0)
        return LayerError(number, names.source);
    // The system code is written in decimal: code 1234 during OpenForInput gives "OpenForInput
    // error 1234".
    return base::RuntimeError(kErrorUnmappedFileError, names.source,
                              names.descriptionPrefix + std::to_wstring(systemError));
}

// The source is copied into the error, so the view need not outlive the call.
base::RuntimeError LayerError(std::int32_t number, std::wstring_view source) {
    return base::RuntimeError(number, std::wstring(source), DescriptionOf(number));
}

}  // namespace fileio
