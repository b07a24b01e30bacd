// Opening, probing and closing a database file, schema look-ups, and the engine's errors.
#include "platform/db/Database.h"

#include "platform/db/DbError.h"
#include "platform/db/Statement.h"

#include <QFile>
#include <QFileInfo>

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <array>
#include <map>
#include <mutex>

namespace platform::db {
namespace {

// The engine derives a file's key from the password and the salt in the file's first 16 bytes:
// PBKDF2 with HMAC-SHA1, 64000 rounds, 32 bytes for AES-256.
constexpr int kSaltSize = 16;
constexpr int kKeySize = 32;
constexpr int kKdfRounds = 64000;

// A derived key with what it was derived from. The password itself is not kept, only its digest,
// which tells whether a later open asks for the same password.
struct KeyMaterial {
    std::array<unsigned char, kSaltSize> salt{};
    std::array<unsigned char, EVP_MAX_MD_SIZE> passwordDigest{};
    std::array<unsigned char, kKeySize> key{};

    KeyMaterial() = default;
    KeyMaterial(const KeyMaterial &) = default;
    KeyMaterial &operator=(const KeyMaterial &) = default;
    ~KeyMaterial() {
        OPENSSL_cleanse(key.data(), key.size());
        OPENSSL_cleanse(passwordDigest.data(), passwordDigest.size());
    }
};

// The keys derived in this process, one per file: a rebuilt file (new salt) or another password
// replaces the file's entry.
class DerivedKeys {
public:
    // Fills in the key when one was derived for the same file, salt and password.
    bool find(const QString &file, KeyMaterial &m) {
        const std::lock_guard lock(mutex_);
        const auto it = keys_.find(file);
        if (it == keys_.end() || it->second.salt != m.salt || it->second.passwordDigest != m.passwordDigest)
            return false;
        m.key = it->second.key;
        return true;
    }
    void store(const QString &file, const KeyMaterial &m) {
        const std::lock_guard lock(mutex_);
        keys_[file] = m;   // overwrites an older key in place
    }

private:
    std::mutex mutex_;
    std::map<QString, KeyMaterial> keys_;
};

DerivedKeys &Keys() {
    static DerivedKeys keys;
    return keys;
}

// The salt of a protected file. False for a file too short to have one and for an unprotected
// database, whose first bytes are the plain file header.
bool ReadSalt(const QString &path, KeyMaterial &m) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(kSaltSize);
    if (head.size() != kSaltSize || head == QByteArrayView("SQLite format 3\0", kSaltSize))
        return false;
    std::copy(head.cbegin(), head.cend(), m.salt.begin());
    return true;
}

enum class KeySource { Known, Derived, Failed };

// The key for the password and the salt in m: the one derived before for this file, or a new one.
// The password's bytes are wiped after use.
KeySource FindOrDeriveKey(const QString &file, const QString &password, KeyMaterial &m) {
    QByteArray utf8 = password.toUtf8();
    KeySource source = KeySource::Failed;
    if (EVP_Digest(utf8.constData(), static_cast<size_t>(utf8.size()), m.passwordDigest.data(), nullptr,
                   EVP_sha256(), nullptr) == 1) {
        if (Keys().find(file, m))
            source = KeySource::Known;
        else if (PKCS5_PBKDF2_HMAC(utf8.constData(), static_cast<int>(utf8.size()), m.salt.data(), kSaltSize,
                                   kKdfRounds, EVP_sha1(), kKeySize, m.key.data()) == 1)
            source = KeySource::Derived;
    }
    OPENSSL_cleanse(utf8.data(), static_cast<size_t>(utf8.size()));
    return source;
}

// The engine's raw key text: x'<key in hex><salt in hex>'.
QByteArray RawKeyText(const KeyMaterial &m) {
    static constexpr char kHex[] = "0123456789abcdef";
    QByteArray text(3 + 2 * (kKeySize + kSaltSize), '\0');
    char *out = text.data();
    *out++ = 'x';
    *out++ = '\'';
    for (const unsigned char b : m.key) {
        *out++ = kHex[b >> 4];
        *out++ = kHex[b & 0xf];
    }
    for (const unsigned char b : m.salt) {
        *out++ = kHex[b >> 4];
        *out++ = kHex[b & 0xf];
    }
    *out = '\'';
    return text;
}

QString FromUtf16(const void *text) {
    return text ? QString::fromUtf16(static_cast<const char16_t *>(text)) : QString();
}

// The name the engine's "no such table: X" or "no such column: X" message ends with.
QString NameAfterPrefix(const QString &message, QStringView prefix) {
    QString name = message.mid(prefix.size()).trimmed();
    if (name.startsWith(u"main."))
        name.remove(0, 5);
    return name;
}

// Run before the first use of the engine and of libcrypto in the process. libcrypto loads the
// texts of its errors on first use unless told not to: some 500 KB of its pages and heap held by
// every process that opens a database. Nothing shows them: the engine's own messages and
// libcurl's curl_easy_strerror texts do not come from that table.
void PrepareCrypto() {
    static const bool prepared = OPENSSL_init_crypto(OPENSSL_INIT_NO_LOAD_CRYPTO_STRINGS, nullptr) == 1;
    (void)prepared;
}

}  // namespace

void Database::Closer::operator()(sqlite3 *db) const noexcept {
    // sqlite3_close_v2 defers the close until the last statement is finalised; every Statement
    // finalises itself, so this only matters while an exception unwinds.
    sqlite3_close_v2(db);
}

Database::Database(const QString &path, Access access, const QString &password) : path_(path) {
    PrepareCrypto();
    if (access != Access::Create && !QFileInfo(path).isFile())
        throw DbError(dberr::kFileNotFound, QStringLiteral("Could not find file '%1'.").arg(path));
    if (access != Access::Create && !password.isEmpty() && openWithDerivedKey(access, password)) {
        protected_ = true;
        return;
    }
    openFile(access, password.toUtf8());
    if (probe() == SQLITE_OK) {
        protected_ = !password.isEmpty();
        return;
    }
    const int rc = sqlite3_errcode(db_.get());
    if ((rc & 0xff) != SQLITE_NOTADB)
        fail(rc);
    // An unprotected file accepts any password: open it again without one.
    if (!password.isEmpty() && access != Access::Create) {
        openFile(access, QByteArray());
        if (probe() == SQLITE_OK)
            return;
    }
    throw DbError(dberr::kInvalidPassword,
                  QStringLiteral("Not a valid password for '%1', or the file is not a database.").arg(path));
}

Database::~Database() = default;

bool Database::openWithDerivedKey(Access access, const QString &password) {
    KeyMaterial m;
    if (!ReadSalt(path_, m))
        return false;
    const QString file = QFileInfo(path_).absoluteFilePath();
    const KeySource source = FindOrDeriveKey(file, password, m);
    if (source == KeySource::Failed)
        return false;
    openFile(access, RawKeyText(m));
    const int rc = probe();
    if (rc == SQLITE_OK) {
        if (source == KeySource::Derived)
            Keys().store(file, m);
        return true;
    }
    if ((rc & 0xff) != SQLITE_NOTADB)
        fail(rc);
    return false;
}

void Database::openFile(Access access, QByteArray keyText) {
    // The key text is wiped on every way out, also when the open fails.
    struct Wipe {
        QByteArray &text;
        ~Wipe() {
            if (!text.isEmpty())
                OPENSSL_cleanse(text.data(), static_cast<size_t>(text.size()));
        }
    } wipe{keyText};
    int flags = SQLITE_OPEN_READONLY;
    if (access == Access::ReadWrite)
        flags = SQLITE_OPEN_READWRITE;
    else if (access == Access::Create)
        flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path_).constData(), &raw, flags, nullptr);
    db_.reset(raw);   // the engine hands back a handle even when the open fails; it must be closed
    if (rc != SQLITE_OK) {
        if (!raw)
            throw DbError(dberr::kEngine, QStringLiteral("Out of memory opening '%1'.").arg(path_));
        fail(rc);
    }
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, 2000);
    if (!keyText.isEmpty()) {
        const int keyed = sqlite3_key_v2(raw, "main", keyText.constData(), static_cast<int>(keyText.size()));
        if (keyed != SQLITE_OK)
            fail(keyed);
    }
}

int Database::probe() const {
    return sqlite3_exec(db_.get(), "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
}

void Database::fail(int resultCode) const {
    const QString message = FromUtf16(sqlite3_errmsg16(db_.get()));
    const QString file = QFileInfo(path_).fileName();
    switch (resultCode & 0xff) {
    case SQLITE_NOTADB:
        throw DbError(dberr::kInvalidPassword,
                      QStringLiteral("Not a valid password for '%1', or the file is not a database.").arg(path_));
    case SQLITE_READONLY:
        throw DbError(dberr::kReadOnly,
                      QStringLiteral("Cannot update '%1': the database is read-only.").arg(path_));
    case SQLITE_CANTOPEN:
        throw DbError(dberr::kFileNotFound, QStringLiteral("Could not open file '%1'.").arg(path_));
    default:
        break;
    }
    if (message.startsWith(u"no such table:"))
        throw DbError(dberr::kTableNotFound, QStringLiteral("Cannot find table '%1' in '%2'.")
                                                 .arg(NameAfterPrefix(message, u"no such table:"), file));
    if (message.startsWith(u"no such column:"))
        throw DbError(dberr::kItemNotFound, QStringLiteral("Item '%1' not found in this collection (%2).")
                                                .arg(NameAfterPrefix(message, u"no such column:"), file));
    throw DbError(dberr::kEngine, QStringLiteral("%1 (%2)").arg(message, file));
}

QStringList Database::tableNames() {
    Statement st(*this,
                 u"SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                 u"ORDER BY rowid");
    QStringList names;
    while (st.step())
        names << st.column(0).toText();
    return names;
}

bool Database::hasTable(QStringView name) {
    Statement st(*this,
                 u"SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE");
    st.bind(1, name.toString());
    return st.step();
}

QStringList Database::columnNames(QStringView table) {
    const QString sql = QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(QuoteIdentifier(table));
    Statement st(*this, sql);
    QStringList names;
    for (int i = 0; i < st.columnCount(); ++i)
        names << st.columnName(i);
    return names;
}

void Database::updateCell(QStringView table, int64_t rowId, QStringView column, const Value &value) {
    const QString sql =
        QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?").arg(QuoteIdentifier(table), QuoteIdentifier(column));
    Statement st(*this, sql);
    st.bindAll({value, static_cast<long long>(rowId)});
    st.run();
}

void Database::executeScript(QStringView sql) {
    const QByteArray utf8 = sql.toUtf8();
    char *error = nullptr;
    const int rc = sqlite3_exec(db_.get(), utf8.constData(), nullptr, nullptr, &error);
    sqlite3_free(error);   // the connection keeps the same text for fail()
    if (rc != SQLITE_OK)
        fail(rc);
}

bool IsPlainIdentifier(QStringView name) {
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        const bool digit = c >= u'0' && c <= u'9';
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

QString QuoteIdentifier(QStringView name) {
    if (!IsPlainIdentifier(name))
        throw DbError(dberr::kInvalidName, QStringLiteral("'%1' is not a valid table or column name.").arg(name));
    return u'"' + name.toString() + u'"';
}

}  // namespace platform::db
