// The file-name part of a path, as the LOG load, the LD22 writer, the reports and the terminal
// name their files after it.
#pragma once

#include <QString>

namespace ModNonFBP {

// The characters after the last "\" or "/" of the path (the whole path when it holds neither).
// Without keepExtension the text from the last "." of that name on is dropped, so
// "C:\logs\site.a.log" gives "site.a" and "/x/.profile" gives "".
QString GetFileBaseName(const QString &path, bool keepExtension);

}  // namespace ModNonFBP
