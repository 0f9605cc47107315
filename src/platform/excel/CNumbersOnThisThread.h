#pragma once

#include <locale.h>

namespace platform::excel {

// libxlsxwriter prints numbers with printf, which takes the decimal mark from the C locale: under
// Russian settings a cell would read "3,25". While a workbook is rendered, this thread formats
// numbers the C way; every other category of the locale stays.
class CNumbersOnThisThread final
{
public:
    CNumbersOnThisThread();
    ~CNumbersOnThisThread();
    CNumbersOnThisThread(const CNumbersOnThisThread&) = delete;
    CNumbersOnThisThread& operator=(const CNumbersOnThisThread&) = delete;

private:
    locale_t m_locale = nullptr;
    locale_t m_previous = nullptr;
};

} // namespace platform::excel
