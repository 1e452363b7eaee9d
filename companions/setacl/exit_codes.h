// The permission tool's exit codes.  The setup reads them back and logs each
// with its meaning, so a number here never changes.
#pragma once

namespace setacl {

enum ExitCode : int {
    kSuccess = 0,
    kGeneralError = 2,
    kParametersIncorrect = 3,
    kObjectNotSet = 4,
    kSecurityNotRead = 5,  // access denied, or the object's security could not be read
    kTrusteeNotFound = 6,
    kPermissionInvalid = 7,
    kPrivilegeNotEnabled = 12,
    kPrivilegeNotDisabled = 13,
    kRegistryPathIncorrect = 20,
    kRegistryKeyNotOpened = 22,
    kRegistryEnumerationFailed = 23,
};

}  // namespace setacl
