/*
 * Keeps certificate pins in the user's native settings under one group, keyed by "host:port", with
 * the value a SHA-256 fingerprint as colon-joined upper-case hex pairs. Each read or write opens a
 * new QSettings on that group. Writes sync at once and report failure through the settings status.
 * Bad stored pins and problems with the extra CA file go through reportOnce, which logs each
 * distinct text a single time per run under a mutex.
 */
#include "net/CertificatePins.h"

#include "base/SettingsKeys.h"
#include "db/AppSettings.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <functional>
#include <memory>

namespace CertificatePins {
namespace {

// Far larger than any list of a few authorities; a bigger file is not read at all.
constexpr qint64 MaxCaFileBytes = 1024 * 1024;

// The user's settings, opened on the group of pins.
std::unique_ptr<QSettings> pinGroup()
{
    auto settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                QLatin1String(SettingsKeys::Organisation),
                                                QLatin1String(SettingsKeys::Application));
    settings->beginGroup(QLatin1String(SettingsKeys::TrustedCertificatesGroup));
    return settings;
}

bool write(const std::function<void(QSettings&)>& change)
{
    const std::unique_ptr<QSettings> settings = pinGroup();
    change(*settings);
    // sync writes at once, so status() reflects this write and not a later one.
    settings->sync();
    return settings->status() == QSettings::NoError;
}

// Each problem of the settings is told once per program run, not once per page.
void reportOnce(const QString& text)
{
    static QMutex mutex;
    static QSet<QString> told;
    const QMutexLocker lock(&mutex);
    if (told.contains(text))
        return;
    told.insert(text);
    qWarning("tarvo: %s", qPrintable(text));
}

QString shortQuote(const QString& text)
{
    const QString simple = text.simplified();
    // Example: a 50-character path is cut to its first 40 characters plus an ellipsis, and a path
    // of 40 characters or fewer stays whole.
    return simple.size() > 40 ? simple.left(40) + QChar(0x2026) : simple;
}

} // namespace

QString fingerprint(const QSslCertificate& certificate)
{
    // A SHA-256 digest is 32 bytes, which gives 64 hex characters and, after the loop, 32 pairs
    // joined by 31 colons.
    const QByteArray hex = certificate.digest(QCryptographicHash::Sha256).toHex().toUpper();
    QStringList pairs;
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2)
        pairs << QString::fromLatin1(hex.mid(i, 2));
    return pairs.join(QLatin1Char(':'));
}

QString normalFingerprint(const QString& text)
{
    static const QRegularExpression form(
        QStringLiteral("\\A[0-9A-Fa-f]{2}(:[0-9A-Fa-f]{2}){31}\\z"));
    const QString trimmed = text.trimmed();
    return form.match(trimmed).hasMatch() ? trimmed.toUpper() : QString();
}

QString serverKey(const QUrl& url)
{
    // Without an explicit port, http uses 80 and any other scheme uses 443.
    const int port = url.port(url.scheme() == QLatin1String("http") ? 80 : 443);
    const QString host = url.host().toLower();
    // An IPv6 address keeps its brackets, so that the port stays apart from it.
    const QString shown =
        host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    return shown + QLatin1Char(':') + QString::number(port);
}

QString pin(const QString& serverKey)
{
    const std::unique_ptr<QSettings> settings = pinGroup();
    // An absent key is no pin and is not reported; only a stored value that is not a fingerprint
    // is reported.
    if (!settings->contains(serverKey))
        return QString();
    const QString stored = settings->value(serverKey).toString();
    const QString pinned = normalFingerprint(stored);
    if (pinned.isEmpty())
        reportOnce(QStringLiteral("the trusted certificate of %1 in \"%2\" is not a SHA-256 "
                                  "fingerprint (\"%3\"); it is ignored")
                       .arg(serverKey, QLatin1String(SettingsKeys::TrustedCertificatesGroup),
                            shortQuote(stored)));
    return pinned;
}

bool trust(const QString& serverKey, const QString& fingerprint)
{
    // The fingerprint is stored as given. pin normalises it on reading, so a malformed one is
    // reported then and counts as no pin.
    return write([&](QSettings& s) { s.setValue(serverKey, fingerprint); });
}

bool untrust(const QString& serverKey)
{
    return write([&](QSettings& s) { s.remove(serverKey); });
}

QList<QSslCertificate> extraAuthorities()
{
    const QString path =
        AppSettings::value(QLatin1String(SettingsKeys::CaCertificates), QString()).toString();
    if (path.isEmpty())
        return {};
    const QString name = QLatin1String(SettingsKeys::CaCertificates);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reportOnce(QStringLiteral("\"%1\": %2 cannot be read (%3); it is ignored")
                       .arg(name, shortQuote(path), file.errorString()));
        return {};
    }
    // The size is checked before anything is read, so an oversized file is never loaded.
    if (file.size() > MaxCaFileBytes) {
        reportOnce(QStringLiteral("\"%1\": %2 is larger than %3 bytes; it is ignored")
                       .arg(name, shortQuote(path), QString::number(MaxCaFileBytes)));
        return {};
    }
    const QList<QSslCertificate> authorities =
        QSslCertificate::fromData(file.read(MaxCaFileBytes), QSsl::Pem);
    if (authorities.isEmpty())
        reportOnce(QStringLiteral("\"%1\": %2 holds no PEM certificate; it is ignored")
                       .arg(name, shortQuote(path)));
    return authorities;
}

bool isCertificateFailure(const QString& failure)
{
    // These fragments must match the wording of the retrieve's failure texts; changing that
    // wording elsewhere without updating them turns off this detection.
    return failure.contains(QLatin1String("(SHA-256 fingerprint ")) ||
           failure.contains(QLatin1String("has changed since it was trusted (now "));
}

} // namespace CertificatePins
