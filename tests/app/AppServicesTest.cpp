#include <gtest/gtest.h>

#include <xlsxwriter.h>

#include "app/AppServices.h"

using namespace Qt::StringLiterals;

// The caption names the library that writes the workbooks by the version its headers give, not by
// the version the spreadsheet model reports for its choice of format.
TEST(AppServicesTest, TheSpreadsheetIsNamedWithTheLibrarysOwnVersion)
{
    EXPECT_EQ(core::mOther::GetExcelVersion(&app::AppServices::excelIdentity),
              u"libxlsxwriter v. "_s + QLatin1StringView(LXW_VERSION));
}
