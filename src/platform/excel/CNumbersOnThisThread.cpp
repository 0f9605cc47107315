/*
 * Gives this thread a copy of the global locale with C numbers, freeing the copy if that fails;
 * destruction restores the previous thread locale.
 */
#include "CNumbersOnThisThread.h"

namespace platform::excel {

CNumbersOnThisThread::CNumbersOnThisThread()
{
    if (const locale_t current = duplocale(LC_GLOBAL_LOCALE)) {
        m_locale = newlocale(LC_NUMERIC_MASK, "C", current);
        if (!m_locale)
            freelocale(current);
    }
    if (m_locale)
        m_previous = uselocale(m_locale);
}

CNumbersOnThisThread::~CNumbersOnThisThread()
{
    if (!m_locale)
        return;
    uselocale(m_previous);
    freelocale(m_locale);
}

} // namespace platform::excel
