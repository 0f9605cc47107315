/*
 * Builds and runs the shared sign-in controls: a choice between a login with password and a list
 * of certificates, an automatic sign-in box and a server URL box, all created as children of a
 * given panel, while a button owned by the caller is enabled or disabled to match. FillTreeView
 * fills the list with unexpired qualified certificates, one node per thumbprint. RestorePersistent
 * must follow it, so that stored ticks find their nodes, and StorePersistent writes the controls
 * back. Changes to the login box, the two options and the tree's check boxes all end in
 * RefreshEnabled, which keeps the edit boxes, the tree and the button in step with the chosen
 * option.
 */
#include "SignInControls.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTreeWidget>

#include "base/Error.h"
#include "base/FailureTexts.h"
#include "core/VbText.h"
#include "core/mErrorHandling.h"
#include "core/mFetchlingOptions.h"
#include "diadoc/mDiadoc.h"
#include "platform/diadoc/DiadocCertificate.h"
#include "platform/diadoc/DiadocList.h"

using namespace Qt::StringLiterals;
using platform::diadoc::DiadocCertificate;

namespace dialogs {

namespace {

// Module name given to core::PropagateError; it is the same name the dialog files use, so failures
// here are reported under the dialog.
constexpr char16_t kModule[] = u"frmDiadocAutorization";
// Item data role under which each certificate node keeps its thumbprint; nodeKey reads it back
// from column 0.
constexpr int kKeyRole = Qt::UserRole;

// A value the store cannot read as a Boolean counts as False, as an empty one does.
bool isQualified(const DiadocCertificate& certificate)
{
    try {
        const platform::diadoc::Variant value = certificate.IsQualifiedElectronicSignature();
        return !value.isEmpty() && !value.isNull() && value.toBool();
    } catch (const core::Error&) {
        // A certificate whose property throws is left out of the list instead of failing the whole
        // fill.
        return false;
    }
}

} // namespace

// Turning a button on lets auto-exclusivity switch its sibling off. An auto-exclusive button
// refuses to be switched off directly, so exclusivity is lifted for that one call and then
// restored; the sibling is left as it was, so both buttons can end up off.
void setOptionSelected(QRadioButton* option, bool selected)
{
    // When the button is already in the wanted state nothing is called, so no toggled signal
    // fires.
    if (option->isChecked() == selected)
        return;
    if (selected) {
        option->setChecked(true);
        return;
    }
    option->setAutoExclusive(false);
    option->setChecked(false);
    option->setAutoExclusive(true);
}

// Every control is created as a child of panel, so the panel owns and deletes them and the caller
// lays them out; the button is only borrowed, for RefreshEnabled to switch.
SignInControls::SignInControls(QWidget* panel, QPushButton* buttomAutorization)
    : theOptionLoginPassword(new QRadioButton(u"Логин:"_s, panel))
    , theLogin(new QLineEdit(panel))
    , theLabelPassword(new QLabel(u"Пароль:"_s, panel))
    , thePassword(new QLineEdit(panel))
    , theOptionCertificate(new QRadioButton(u"Сертификаты:"_s, panel))
    , theTreeViewCertificates(new QTreeWidget(panel))
    , theAutomaticAutorization(new QCheckBox(u"Запомнить и авторизоваться автоматически"_s, panel))
    , theLabelDiadocServerURL(new QLabel(u"URL сервера Диадок"_s, panel))
    , theDiadocServerURL(new QLineEdit(panel))
    , m_buttomAutorization(buttomAutorization)
{
    theOptionLoginPassword->setObjectName(u"theOptionLoginPassword"_s);
    // Login is the starting option; the certificate option starts off.
    theOptionLoginPassword->setChecked(true);
    theLogin->setObjectName(u"theLogin"_s);
    theLabelPassword->setObjectName(u"theLabelPassword"_s);
    thePassword->setObjectName(u"thePassword"_s);
    thePassword->setEchoMode(QLineEdit::Password);
    thePassword->setStyleSheet(u"QLineEdit { lineedit-password-character: 42; }"_s);
    theOptionCertificate->setObjectName(u"theOptionCertificate"_s);
    theTreeViewCertificates->setObjectName(u"theTreeViewCertificates"_s);
    theTreeViewCertificates->setHeaderHidden(true);
    theTreeViewCertificates->setRootIsDecorated(false);
    theTreeViewCertificates->setColumnCount(1);
    theAutomaticAutorization->setObjectName(u"theAutomaticAutorization"_s);
    // Starts ticked but disabled; RestorePersistent later sets the stored value and enables it.
    theAutomaticAutorization->setChecked(true);
    theAutomaticAutorization->setEnabled(false);
    theLabelDiadocServerURL->setObjectName(u"theLabelDiadocServerURL"_s);
    theDiadocServerURL->setObjectName(u"theDiadocServerURL"_s);

    // Every connection uses panel as its context, so it ends when the panel is deleted.
    QObject::connect(theLogin, &QLineEdit::textChanged, panel, [this] { RefreshEnabled(); });
    // The button being switched off fires toggled too; only the one turned on refreshes, so one
    // switch refreshes once.
    QObject::connect(theOptionLoginPassword, &QRadioButton::toggled, panel, [this](bool on) {
        if (on)
            RefreshEnabled();
    });
    QObject::connect(theOptionCertificate, &QRadioButton::toggled, panel, [this](bool on) {
        if (on)
            RefreshEnabled();
    });
    // itemChanged fires for any change to a node's data, not only its tick; nodeCheck decides by
    // the check state alone.
    QObject::connect(theTreeViewCertificates, &QTreeWidget::itemChanged, panel,
                     [this](QTreeWidgetItem* item) { nodeCheck(item); });
}

// Signals stay blocked for the whole rebuild, so adding unticked nodes never runs nodeCheck. A
// certificate is kept only if it exists, its end date is not before now and it is qualified. A
// thumbprint already listed is skipped, so two store entries with the same thumbprint give one
// node.
void SignInControls::FillTreeView(const diadoc::mDiadoc& diadoc, const QDateTime& now, const NodeText& text)
{
    const QSignalBlocker blocker(theTreeViewCertificates);
    theTreeViewCertificates->clear();
    // Clears any failure text left by an earlier fill.
    theTreeViewCertificates->setToolTip(QString());
    QString errorText;
    try {
        const auto list = diadoc.GetDiadocPersonalCertificates(errorText);
        // No list and no text gives the plain object-not-set error; with text, that text travels
        // in the error.
        if (!list && errorText.isEmpty())
            throw core::objectNotSet();
        if (!list)
            throw core::Error(core::failure::kObjectNotSetNumber, errorText);
        QList<QTreeWidgetItem*> nodes;
        QStringList keys;
        const int count = list->Count();
        for (int i = 0; i < count; ++i) {
            const auto certificate = list->itemAs<DiadocCertificate>(i);
            if (!certificate || certificate->EndDate() < now || !isQualified(*certificate))
                continue;
            const QString key = certificate->Thumbprint();
            if (keys.contains(key))
                continue;
            // text is the caller's labeller, so each dialog decides how a certificate reads.
            auto* node = new QTreeWidgetItem(QStringList{text(certificate)});
            node->setData(0, kKeyRole, key);
            // Checkable but not editable: the check box is the only way to pick a certificate.
            node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            node->setCheckState(0, Qt::Unchecked);
            nodes.append(node);
            keys.append(key);
        }
        // The nodes are added in one call after the loop, so a throw partway through adds none of
        // them.
        theTreeViewCertificates->addTopLevelItems(nodes);
    } catch (...) {
        // Signing in by login must stay possible when the certificate store fails.
        theTreeViewCertificates->clear();
        theTreeViewCertificates->setToolTip(u"Список сертификатов не получен: "_s + core::currentError().description());
    }
}

// Kind 1 means login and 2 certificate. Traced for kind 2 with an empty tree: the login option is
// switched off at the first setOptionSelected, then the certificate option is disabled and left
// off, so neither option is on and the button stays disabled.
void SignInControls::RestorePersistent(const core::mFetchlingOptions& options)
{
    try {
        const int kind = options.Get_TypeDiadocAccount();
        theDiadocServerURL->setText(options.Get_DiadocServerURL());
        theOptionLoginPassword->setEnabled(true);
        setOptionSelected(theOptionLoginPassword, kind == 1);
        theLogin->setText(options.Get_Login());
        thePassword->setText(options.GetDefault_Password());
        const QString stored = options.GetDefault_Certificate();
        {
            const QSignalBlocker blocker(theTreeViewCertificates);
            for (int i = 0; i < theTreeViewCertificates->topLevelItemCount(); ++i) {
                QTreeWidgetItem* node = theTreeViewCertificates->topLevelItem(i);
                const QString key = nodeKey(node);
                // Matching is by containment, not equality: a node is ticked when its thumbprint
                // appears anywhere in the stored text. With signals blocked nodeCheck does not
                // run, so several nodes can end up ticked.
                if (!stored.isEmpty() && !key.isEmpty() && stored.contains(key, Qt::CaseSensitive))
                    node->setCheckState(0, Qt::Checked);
            }
        }
        // Refreshes before the certificate option is selected; that option's toggled signal
        // refreshes again if it turns on.
        RefreshEnabled();
        // The certificate option is offered only when the list has at least one node.
        theOptionCertificate->setEnabled(theTreeViewCertificates->topLevelItemCount() > 0);
        setOptionSelected(theOptionCertificate, kind == 2 && theOptionCertificate->isEnabled());
        // Any stored value of 1 or more counts as ticked.
        theAutomaticAutorization->setChecked(options.Get_AutomaticAutorization() >= 1);
        theAutomaticAutorization->setEnabled(true);
    } catch (...) {
        core::PropagateError(kModule, u"RestorePersistent");
    }
}

// The URL and login are trimmed and the password is kept as typed. The kind is 2 whenever the
// login option is off, even if neither option is on. The certificate is the first ticked
// thumbprint, or empty text.
void SignInControls::StorePersistent(core::mFetchlingOptions& options) const
{
    try {
        options.Set_DiadocServerURL(core::Trim(theDiadocServerURL->text()));
        options.Set_TypeDiadocAccount(theOptionLoginPassword->isChecked() ? 1 : 2);
        options.Set_Login(core::Trim(theLogin->text()));
        options.Set_Password(thePassword->text());
        options.Set_Certificate(checkedThumbprint());
        options.Set_AutomaticAutorization(theAutomaticAutorization->isChecked() ? 1 : 0);
    } catch (...) {
        core::PropagateError(kModule, u"StorePersistent");
    }
}

void SignInControls::RefreshEnabled() const
{
    // The login boxes follow the login option and the tree follows the certificate option, each on
    // its own, so when neither option is on all three are disabled.
    const bool byLogin = theOptionLoginPassword->isChecked();
    theLogin->setEnabled(byLogin);
    thePassword->setEnabled(byLogin);
    theTreeViewCertificates->setEnabled(theOptionCertificate->isChecked());
    // The login is tested untrimmed: blanks count; the password is never required.
    m_buttomAutorization->setEnabled(byLogin ? !theLogin->text().isEmpty() : anyTicked());
}

// Walks the nodes in tree order and returns the first ticked thumbprint; with nothing ticked it
// returns empty text.
QString SignInControls::checkedThumbprint() const
{
    for (int i = 0; i < theTreeViewCertificates->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* node = theTreeViewCertificates->topLevelItem(i);
        if (node->checkState(0) == Qt::Checked)
            return nodeKey(node);
    }
    return QString();
}

bool SignInControls::anyTicked() const
{
    for (int i = 0; i < theTreeViewCertificates->topLevelItemCount(); ++i) {
        if (theTreeViewCertificates->topLevelItem(i)->checkState(0) == Qt::Checked)
            return true;
    }
    return false;
}

QString SignInControls::nodeKey(const QTreeWidgetItem* item) const
{
    // A node without thumbprint data gives empty text.
    return item->data(0, kKeyRole).toString();
}

// When a node is ticked, every other node is unticked with signals blocked, so these changes do
// not come back here. Unticking a node changes no other node. Either way the button is refreshed,
// because in certificate mode the tick decides it.
void SignInControls::nodeCheck(QTreeWidgetItem* item) const
{
    if (item->checkState(0) == Qt::Checked) {
        const QSignalBlocker blocker(theTreeViewCertificates);
        for (int i = 0; i < theTreeViewCertificates->topLevelItemCount(); ++i) {
            QTreeWidgetItem* other = theTreeViewCertificates->topLevelItem(i);
            if (other != item)
                other->setCheckState(0, Qt::Unchecked);
        }
    }
    RefreshEnabled();
}

} // namespace dialogs
