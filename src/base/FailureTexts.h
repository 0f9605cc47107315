#pragma once

// Failure texts and numbers shared between layers: the platform's own failures are mapped onto
// these so that every layer recognises them by one text.
namespace core::failure {

inline constexpr char16_t kBadAllocation[] = u"bad allocation";
// What a failed allocation most likely means, said after it.
inline constexpr char16_t kOutOfMemoryCause[] = u"Вероятно исчерпана доступная процессу оперативная память.";
inline constexpr char16_t kDiskFull[] = u"Disk full";
inline constexpr char16_t kFileWriteError[] = u"Ошибка записи в файл";
inline constexpr char16_t kTooManyFiles[] = u"Too many files";
// What too many open files means to a person, said after "т.к." (because).
inline constexpr char16_t kTooManyFilesCause[] =
    u"программа открыла столько файлов, сколько ей позволено (предел открытых файлов, ulimit -n).";
inline constexpr char16_t kPermissionDenied[] = u"Permission denied";
inline constexpr char16_t kPathFileAccess[] = u"Path/File access error";
// An object that should be there is not; core::objectNotSet() gives the error.
inline constexpr char16_t kObjectNotSet[] = u"Object variable or With block variable not set";

inline constexpr int kOutOfMemoryNumber = 7;
inline constexpr int kDiskFullNumber = 61;
inline constexpr int kPathFileAccessNumber = 75;
inline constexpr int kFileNotFoundNumber = 53;
inline constexpr int kObjectNotSetNumber = 91;
inline constexpr int kPermissionDeniedNumber = 70;
inline constexpr int kTooManyFilesNumber = 67;
// Automation error "unspecified failure" (E_FAIL), used for failures that carry no number.
inline constexpr int kUnspecifiedNumber = -2147467259;

} // namespace core::failure
