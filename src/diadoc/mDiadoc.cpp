/*
 * Builds Diadoc API clients and connections from the program options, and formats certificates for
 * display. GetDiadocAPIEx is the base that every other call goes through: it creates a client
 * through the factory, sets the API client identifier and the server URL, and returns nullptr when
 * the guarded creation yields no client. The other methods add one guarded client call on top of
 * it, and the overloads without parameters drop the error text. The key conversion functions swap
 * the built-in identifier for a masked form on screen and back again.
 */
#include "mDiadoc.h"

#include "GuardedCall.h"
#include "base/DateFormat.h"
#include "base/Error.h"
#include "core/mErrorHandling.h"
#include "core/mFetchlingOptions.h"
#include "platform/diadoc/DiadocClientFactory.h"

using namespace Qt::StringLiterals;
using platform::diadoc::DiadocCertificate;
using platform::diadoc::DiadocClient;
using platform::diadoc::DiadocConnection;
using platform::diadoc::DiadocList;

namespace diadoc {

namespace {

constexpr char16_t kModule[] = u"mDiadoc";

QString defaultApiClientId()
{
    return QString::fromUtf16(mDiadoc::kDefaultApiClientId);
}

QString displayMask()
{
    // Thirteen asterisks followed by the built-in identifier's last two characters, which makes 15
    // characters when the identifier has at least two.
    return QString(13, u'*') + defaultApiClientId().right(2);
}

} // namespace

mDiadoc::mDiadoc(platform::diadoc::DiadocClientFactory& factory, const core::mFetchlingOptions& options)
    : m_factory(factory)
    , m_options(options)
{
}

std::shared_ptr<DiadocClient> mDiadoc::GetDiadocAPIEx(const QString& keyDiadocAPI, QString& errorText) const
{
    try {
        auto client = guarded(errorText, [&] { return m_factory.create(); });
        if (!client)
            return nullptr;
        // An empty key means the built-in identifier. The key passes through
        // VisualKeyToKeyDiadocAPI, so a masked value taken from the screen turns back into that
        // identifier before it is set; an empty server URL option falls back to kDefaultServerUrl.
        const QString key = keyDiadocAPI.isEmpty() ? defaultApiClientId() : keyDiadocAPI;
        client->setApiClientId(VisualKeyToKeyDiadocAPI(key));
        QString url = m_options.Get_DiadocServerURL();
        if (url.isEmpty())
            url = QString::fromUtf16(kDefaultServerUrl);
        client->setServerUrl(url);
        return client;
    } catch (...) {
        core::PropagateError(kModule, u"GetDiadocAPIEx");
    }
}

bool mDiadoc::IsDiadocAPI(QString& errorText) const
{
    try {
        return GetDiadocAPIEx(QString(), errorText) != nullptr;
    } catch (...) {
        core::PropagateError(kModule, u"IsDiadocAPI");
    }
}

bool mDiadoc::IsDiadocAPI() const
{
    QString errorText;
    return IsDiadocAPI(errorText);
}

QString mDiadoc::GetVersionDiadocAPI(QString& errorText) const
{
    try {
        const auto client = GetDiadocAPIEx(QString(), errorText);
        // Without a client the version is kUnknownVersion rather than empty, and errorText keeps
        // whatever GetDiadocAPIEx left in it.
        if (!client)
            return QString::fromUtf16(kUnknownVersion);
        return guarded(errorText, [&] { return client->GetFullVersion(); });
    } catch (...) {
        core::PropagateError(kModule, u"GetVersionDiadocAPI");
    }
}

QString mDiadoc::GetVersionDiadocAPI() const
{
    QString errorText;
    return GetVersionDiadocAPI(errorText);
}

std::shared_ptr<DiadocConnection> mDiadoc::GetConnectionDiadocAPIEx(const QString& keyDiadocAPI,
                                                                    QString& errorText) const
{
    try {
        const auto client = GetDiadocAPIEx(keyDiadocAPI, errorText);
        if (!client)
            return nullptr;
        // Account type 1 connects with the login and the default password. Any other value
        // connects with the default certificate's thumbprint and an empty second argument.
        if (m_options.Get_TypeDiadocAccount() == 1) {
            const QString login = m_options.Get_Login();
            const QString password = m_options.GetDefault_Password();
            return guarded(errorText, [&] { return client->CreateConnectionByLogin(login, password); });
        }
        const QString thumbprint = m_options.GetDefault_Certificate();
        return guarded(errorText, [&] { return client->CreateConnectionByCertificate(thumbprint, QString()); });
    } catch (...) {
        core::PropagateError(kModule, u"GetConnectionDiadocAPIEx");
    }
}

std::shared_ptr<DiadocList> mDiadoc::GetDiadocPersonalCertificates(QString& errorText) const
{
    try {
        const auto client = GetDiadocAPIEx(QString(), errorText);
        if (!client)
            return nullptr;
        return guarded(errorText, [&] { return client->GetPersonalCertificates(); });
    } catch (...) {
        core::PropagateError(kModule, u"GetDiadocPersonalCertificates");
    }
}

QString mDiadoc::GetDiadocPersonalCertificateName(const QString& thumbprint, QString& errorText) const
{
    try {
        const auto client = GetDiadocAPIEx(QString(), errorText);
        // Either failure yields "? (" plus errorText plus ")", so the caller still gets a line it
        // can display, with the error inside it.
        if (!client)
            return u"? ("_s + errorText + u')';
        const auto certificate = guarded(errorText, [&] { return client->GetPersonalCertificate(thumbprint); });
        if (!certificate)
            return u"? ("_s + errorText + u')';
        return GetNameCertificate(certificate);
    } catch (...) {
        core::PropagateError(kModule, u"GetDiadocPersonalCertificateName");
    }
}

QString mDiadoc::GetNameCertificate(const std::shared_ptr<DiadocCertificate>& certificate)
{
    try {
        if (!certificate)
            return {};
        const QString name = certificate->Name();
        const QString organization = certificate->OrganizationName();
        const QString inn = certificate->Inn();
        const QString kpp = certificate->Kpp();
        // Parts are added only when present. For example, name "N", INN "1", an empty KPP and
        // organisation "O" give "N, 1, O" followed by the validity period. " - " joins INN and KPP
        // only when both exist, and the organisation is left out when it equals the name.
        QString text = name;
        if (!inn.isEmpty() || !kpp.isEmpty())
            text += u", "_s;
        if (!inn.isEmpty())
            text += inn;
        if (!inn.isEmpty() && !kpp.isEmpty())
            text += u" - "_s;
        if (!kpp.isEmpty())
            text += kpp;
        if (!organization.isEmpty() && organization != name)
            text += u", "_s + organization;
        // The "c" after "действителен" is the Latin letter, as the program has always written it.
        text += u" (действителен c "_s + certificate->BeginDate().toString(core::kDateFormat) + u" по "_s
                + certificate->EndDate().toString(core::kDateFormat) + u')';
        return text;
    } catch (...) {
        core::PropagateError(kModule, u"GetNameCertificate");
    }
}

QString mDiadoc::KeyDiadocAPIToVisualKey(const QString& key)
{
    // Only the exact built-in identifier is masked; any other key is shown as it is.
    return key == defaultApiClientId() ? displayMask() : key;
}

QString mDiadoc::VisualKeyToKeyDiadocAPI(const QString& visualKey)
{
    // Both the mask and a bare run of 15 asterisks map back to the built-in identifier, so 15
    // asterisks are read as the built-in key whatever the mask's last two characters are.
    if (visualKey == displayMask() || visualKey == QString(15, u'*'))
        return defaultApiClientId();
    return visualKey;
}

} // namespace diadoc
