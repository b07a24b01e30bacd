// The address book's bookmark file read (this release's form and the previous release's), and
// every bookmark taken into the connection it stands for.
#include "fuzz/FuzzSupport.h"
#include "platform/Errors.h"
#include "state/Connection.h"
#include "state/Terminal.h"
#include "terminal/AddressBook.h"
#include "terminal/BookmarkFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzsupport::Init();
    fuzzsupport::CleanFolder(QStringLiteral("book"));
    const QString path = fuzzsupport::WriteFile(QStringLiteral("book/TLBookmark61.CFG"), fuzzsupport::Bytes(data, size));
    for (const bool previous : {false, true}) {
        try {
            const bookmarks::Contents contents = bookmarks::Read(path, previous);
            for (const bookmarks::Bookmark &bookmark : contents.bookmarks) {
                tConnection record;
                tPortSettings port;
                addressbook::ToRecord(bookmark, QStringLiteral("219"), record, port);
                (void)bookmarks::EncodeLine(bookmark);
            }
        } catch (const platform::Error &) {
        }
    }
    return 0;
}
