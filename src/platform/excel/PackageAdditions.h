#pragma once

#include <functional>
#include <map>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

namespace platform::excel {

// What the renderer adds to the package that libxlsxwriter saved beyond the hyperlinks: new parts,
// each in a file, and small parts of the package rewritten from what libxlsxwriter wrote.
struct PackageAdditions
{
    // The part's name in the package and the file that holds it.
    std::vector<std::pair<QString, QString>> parts;
    // The part's name and what it becomes, given what it was.
    std::map<QString, std::function<QByteArray(const QByteArray&)>> rewrites;

    bool empty() const { return parts.empty() && rewrites.empty(); }
};

} // namespace platform::excel
