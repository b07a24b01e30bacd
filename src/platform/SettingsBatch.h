// A batch write of the settings store: sections deleted and keys saved together, in one
// replacement of the settings file. Nothing reaches the file before commit(), and a commit that
// fails leaves the file as it was: the new file is built beside it and put in its place at once.
//
//   platform::SettingsBatch batch;
//   batch.removeSection(u"CustomizeCommand1"_s);
//   batch.save(u"CustomizeCommand1"_s, u"Name"_s, name);
//   batch.commit();   // throws platform::VbError (75) naming the file; the old file stays
#pragma once

#include <QList>
#include <QString>

namespace platform {

class SettingsBatch {
public:
    // Deletes the whole section (matched without regard to case); absent sections are ignored.
    // Deletions run before the saves, whatever order they were asked in.
    void removeSection(const QString &section);
    // Stores the text under the section and key (matched without regard to case).
    void save(const QString &section, const QString &key, const QString &value);
    // Writes everything asked for in one replacement of the settings file.
    void commit();

private:
    struct Entry {
        QString section;
        QString key;
        QString value;
    };
    QList<QString> removals_;
    QList<Entry> saves_;
};

// Remembers the LOG file last chosen for a load (the load dialog's "Previous" entry): its name, type
// 3 and no new release, in one write. Throws as commit() does.
void SaveLastLogFile(const QString &fileName);

}  // namespace platform
