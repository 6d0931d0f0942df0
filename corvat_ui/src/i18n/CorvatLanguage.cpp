#include "CorvatLanguage.h"

#include "platform/Detached.h"
#include "platform/SharedPreferencesThemeStore.h"

namespace {
const QString langKey = QStringLiteral("corvat.lang");
const QString pendingKey = QStringLiteral("corvat.lang.pending");
} // namespace

CorvatLanguage::CorvatLanguage(SharedPreferencesThemeStore *store, QString value, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_value(std::move(value))
{
}

QCoro::Task<CorvatLanguage *> CorvatLanguage::restore(SharedPreferencesThemeStore *store, QObject *parent,
                                                      DeviceLanguage deviceLanguage)
{
    // 1. A failed read counts as nothing stored.
    const std::optional<QString> stored = co_await store->read(langKey);
    // 2. A supported code is taken as it is; anything else falls back to the device.
    QString value;
    if (stored && supported().contains(*stored))
        value = *stored;
    else
        value = defaultFor(deviceLanguage ? deviceLanguage() : deviceLanguageCode());
    // 3. Nothing is written back.
    co_return new CorvatLanguage(store, value, parent);
}

QCoro::Task<> CorvatLanguage::choose(QString code)
{
    // 1.
    if (!supported().contains(code))
        co_return;
    // 2. Screens switch now, before anything is stored.
    if (code != m_value) {
        m_value = code;
        emit valueChanged();
    }
    // 3-4. Both writes happen also when the code was already in force.
    co_await m_store->write(langKey, code);
    co_await m_store->write(pendingKey, QStringLiteral("1"));
}

void CorvatLanguage::pick(const QString &code)
{
    runDetached(choose(code));
}

QString CorvatLanguage::value() const
{
    return m_value;
}

QLocale CorvatLanguage::locale() const
{
    return QLocale(m_value);
}

QString CorvatLanguage::acceptLanguage() const
{
    return m_value == u"kk" ? QStringLiteral("kk, ru;q=0.5") : QStringLiteral("ru");
}

QString CorvatLanguage::defaultFor(const QString &code)
{
    return code == u"kk" ? QStringLiteral("kk") : QStringLiteral("ru");
}

QString CorvatLanguage::deviceLanguageCode()
{
    return QLocale::languageToCode(QLocale::system().language());
}

const QStringList &CorvatLanguage::supported()
{
    static const QStringList codes{QStringLiteral("ru"), QStringLiteral("kk")};
    return codes;
}
