#include "frmDiadocUnloadDocs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "DateBox.h"
#include "OrganisationTree.h"
#include "Prerequisites.h"
#include "QueueViews.h"
#include "RunControl.h"
#include "RunStatus.h"
#include "RunWindowAdapter.h"
#include "SSSplitter.h"
#include "SignInLabel.h"
#include "WindowPlacement.h"
#include "base/Error.h"
#include "base/FailureTexts.h"
#include "core/ApplicationTitle.h"
#include "core/AutoStartSwitch.h"
#include "core/Clock.h"
#include "core/DateText.h"
#include "core/MsgBox.h"
#include "core/UiServices.h"
#include "core/mErrorHandling.h"
#include "core/mFetchlingOptions.h"
#include "core/mFolderSelectDialog.h"
#include "core/mSystem.h"
#include "core/widgets/mN7GraphLight.h"
#include "diadoc/PersonRecord.h"
#include "diadoc/mDiadoc.h"
#include "dialogs/frmDiadocAutorization.h"
#include "dialogs/frmDiadocAutorization2.h"
#include "dialogs/frmOptions.h"
#include "platform/family/GlobalUtility.h"
#include "run/NodeKey.h"
#include "run/RunRequest.h"
#include "run/Services.h"
#include "run/SignIn.h"
#include "run/StartSequence.h"

using namespace Qt::StringLiterals;

namespace mainwindow {

namespace {

constexpr char16_t kModule[] = u"frmDiadocUnloadDocs";

QString applicationTitle()
{
    return QString::fromUtf16(core::kApplicationTitle);
}

QString pane(const char16_t* name)
{
    return QString::fromUtf16(name);
}

int checkValue(const QCheckBox* box)
{
    return box->isChecked() ? 1 : 0;
}

QString dateText(const DateBox* box)
{
    return core::dateText(box->date());
}

} // namespace

frmDiadocUnloadDocs::frmDiadocUnloadDocs(MainWindowServices services, QWidget* parent)
    : QMainWindow(parent)
    , m_services(std::move(services))
    , m_launcher(m_services.openFile, m_services.startProgram)
{
    setObjectName(u"frmDiadocUnloadDocs"_s);
    m_c = MainWindowControls::build(*this);
    m_organisationTree = new OrganisationTree(*m_c.theTreeViewPersons, *m_c.thePopupMenu, ui(), this);
    m_signInLabel =
        new SignInLabel(*m_c.theBoxAuthorization, *m_c.theLabelAuthorization, *m_c.theButtonAuthorization, this);
    m_runWindow = std::make_unique<RunWindowAdapter>(*this);
    if (m_services.runServices != nullptr)
        m_runControl = std::make_unique<RunControl>(*m_runWindow, *m_services.runServices, m_services.runListener,
                                                    m_launcher.openFile());
    m_queueViews =
        std::make_unique<QueueViews>(*m_c.theTabsTasks, *m_c.theGridTasks, *m_c.theTabsDocs, *m_c.theGridDocs, ui(),
                                     m_services.clock, [this] { return fPersons.get(); });
    setWindowTitle(QString::fromUtf16(kDesignCaption));
    resize(kDesignWidth / core::TwipsPerPixelX(), kDesignHeight / core::TwipsPerPixelY());
    connectControls();
    m_c.theTimerStatusBar->start();
}

frmDiadocUnloadDocs::~frmDiadocUnloadDocs() = default;

void frmDiadocUnloadDocs::connectControls()
{
    // Every handler shows its own failure: no error leaves a slot.
    const auto guarded = [this](const char16_t* procedure, auto handler) {
        return [this, procedure, handler] {
            try {
                handler();
            } catch (...) {
                core::ReportError(ui(), kModule, procedure);
            }
        };
    };
    connect(m_c.theButtonOptions, &QPushButton::clicked, this,
            guarded(u"theButtonOptions_Click", [this] { theButtonOptions_Click(); }));
    connect(m_c.theButtonAuthorization, &QPushButton::clicked, this,
            guarded(u"theButtonAuthorization_Click", [this] { DoAuthorizationEx(true); }));
    connect(m_c.theButtonExecute, &QPushButton::clicked, this,
            guarded(u"theButtonExecute_Click", [this] { theButtonExecute_Click(); }));
    connect(m_c.theButtonExit, &QPushButton::clicked, this,
            guarded(u"theButtonExit_Click", [this] { theButtonExit_Click(); }));
    connect(m_c.theButtonSelectFolder, &QPushButton::clicked, this,
            guarded(u"theButtonSelectFolder_Click", [this] { theButtonSelectFolder_Click(); }));
    connect(m_c.theCheckFinished, &QCheckBox::toggled, this,
            guarded(u"theCheckFinished_Click", [this] { theCheckSignatureRejectedRefresh(); }));
    connect(m_c.thePath, &QLineEdit::textChanged, this, guarded(u"thePath_Change", [this] { thePathRefresh(); }));
    const QPushButton* developerButtons[] = {m_c.Command0, m_c.Command1, m_c.Command2, m_c.Command3};
    for (int variant = 0; variant < 4; ++variant) {
        connect(developerButtons[variant], &QPushButton::clicked, this,
                guarded(u"CommandN_Click", [this, variant] { runSignInDialogVariant(variant); }));
    }
    connect(m_c.theStartingTimer, &QTimer::timeout, this,
            guarded(u"theStartingTimer_Timer", [this] { theStartingTimer_Timer(); }));
    connect(m_c.theTimerStatusBar, &QTimer::timeout, this,
            guarded(u"theTimerStatusBar_Timer", [this] { theTimerStatusBar_Timer(); }));
    connect(m_c.theSSSplitter, &SSSplitter::SplitterEndDrag, this, guarded(u"theSSSplitter_SplitterEndDrag", [this] {
                fPaneFiltersWidth = m_c.theSSSplitter->paneWidth(pane(SSSplitter::kPaneFilters));
            }));
}

QString frmDiadocUnloadDocs::statusPanelText(int index) const
{
    return index >= 1 && index <= 4 ? m_c.statusPanels[index - 1]->text() : QString();
}

void frmDiadocUnloadDocs::Form_Load()
{
    // Qt's fonts hold every script, so no control needs its character set switched to Cyrillic.
    try {
        fBaseCaption = applicationTitle() + u" Версия "_s + core::mOther::GetVersion() + u" (+DiadocAPI v. "_s
                       + m_services.diadoc.GetVersionDiadocAPI() + u", Ж7W v. "_s
                       + core::mOther::GetVersionN7W(m_services.versionInfo) + u", "_s
                       + core::mOther::GetExcelVersion(m_services.excelFactory) + u")"_s;
        setWindowTitle(fBaseCaption);

        fAutoStart = core::IsAutoStartCommandLine(m_services.commandLine);
        fPersons = std::make_shared<engine::PersonsCollection>();

        if (m_services.prerequisites.GetDotNet45VersionLong() < Prerequisites::kRequiredFrameworkRelease) {
            m_c.theLabelHeader->setText(u"Для работы программы на компьютере должен быть установлен .NET Framework "
                                        u"версии 4.6.2 или более новый."_s);
            m_c.theBoxMessage->show();
            m_c.theBoxAuthorization->hide();
            m_c.theBoxAuthorization->setEnabled(false);
        } else if (m_services.prerequisites.IsDiadocAPI()) {
            m_c.theBoxMessage->hide();
            m_c.theBoxAuthorization->setEnabled(true);
        } else {
            m_c.theLabelHeader->setText(u"На вашем компьютере не установлена компонента DiadocAPI. Без неё утилита "
                                        u"работать не может."_s);
            m_c.theBoxMessage->show();
            m_c.theBoxAuthorization->hide();
            m_c.theBoxAuthorization->setEnabled(false);
        }

        m_runWindow->selectQueueTabs(u"ExecutingList"_s, u"UnloadingList"_s);
        SetBusyMode(0);

        if (m_c.theBoxAuthorization->isEnabled())
            DoAuthorizationEx(false);
        else
            thePathRefresh();

        m_c.theComboBoxTypeDate->clear();
        m_c.theComboBoxTypeDate->addItem(u"Получения или отправки"_s, 0);
        m_c.theComboBoxTypeDate->addItem(u"Документа"_s, 1);
    } catch (...) {
        // A failure before the window's choices are read is shown; the load goes on with them.
        core::ReportError(ui(), kModule, u"Form_Load");
    }

    try {
        m_c.thePath->setText(options().GetDefault_Path());
        m_c.theComboBoxTypeDate->setCurrentIndex(0);
        const run::DateRules::Period period =
            run::DateRules::atStart(options(), m_services.clock.currentDateTime().date());
        m_replacedDates = period.replaced;
        showPeriod(period);

        // The same reading of the stored filters as an unattended start's.
        const run::RunFlags stored = run::RunFlags::fromOptions(options());
        m_c.theCheckFinished->setChecked(stored.onlyFinished);
        theCheckSignatureRejectedRefresh();
        m_c.theCheckInternal->setChecked(stored.withInternal);
        m_c.theCheckNoSended->setChecked(stored.withNoSended);
        m_c.theCheckRevoked->setChecked(stored.withRevoked);
        m_c.theCheckSignatureRejected->setChecked(stored.withSignatureRejected);
        m_c.theCheckProtocol->setChecked(stored.withProtocol);
        m_c.theCheckZip->setChecked(options().Get_LoadContentByZip() != 0);
        m_c.theCheckZip->setToolTip(
            u"Скачивать документы в виде множества файлов или zip-архивом с последующей распаковкой"_s);

        setWindowTitle(MeCaption());
        fPaneFiltersWidth = placement().apply(fAutoStart);

        resetCounters();

        if (fAutoStart && !stopAsked()) {
            m_c.theStartingTimer->setInterval(1000);
            m_c.theStartingTimer->start();
        }
    } catch (...) {
        // The window still opens, centred at its design size; nothing is shown.
        try {
            placement().applyDefault();
            fPaneFiltersWidth = kDesignPaneFiltersWidth;
        } catch (...) {
            // Nothing more can be done for the placement.
        }
    }
}

void frmDiadocUnloadDocs::showPeriod(const run::DateRules::Period& period)
{
    m_c.theDateFrom->setDate(period.from);
    m_c.theDateTo->setDate(period.to);
    m_c.theOldEndDate->setText(period.oldEnd);
    m_c.theOldEndDate->setHidden(period.oldEnd.isEmpty());
}

QString frmDiadocUnloadDocs::MeCaption() const
{
    try {
        QString caption = fBaseCaption;
        if (options().Get_CreateLogFile() != 0) {
            caption = u"+Log/ "_s + caption;
            if (options().Get_LoadContentByZip() != 0)
                caption = u"+Zip/"_s + caption;
        }
        return caption;
    } catch (...) {
        core::PropagateError(kModule, u"MeCaption");
    }
}

void frmDiadocUnloadDocs::DoOptions()
{
    try {
        QList<core::DocTypesProvider*> organisations;
        if (fPersons) {
            for (const auto& person : *fPersons)
                organisations.append(person.get());
        }
        dialogs::frmOptions dialog(ui(), options(), this);
        dialog.Execute(organisations);
    } catch (...) {
        core::PropagateError(kModule, u"DoOptions");
    }
}

void frmDiadocUnloadDocs::theButtonOptions_Click()
{
    DoOptions();
    m_c.thePath->setText(options().GetDefault_Path());
    run::DateRules::Period shown;
    shown.from = m_c.theDateFrom->date();
    shown.to = m_c.theDateTo->date();
    shown.replaced = m_replacedDates;
    const run::DateRules::Period period =
        run::DateRules::moved(options(), shown, m_services.clock.currentDateTime().date());
    m_replacedDates = period.replaced;
    showPeriod(period);
    m_c.theCheckZip->setChecked(options().Get_LoadContentByZip() != 0);
    setWindowTitle(MeCaption());
}

void frmDiadocUnloadDocs::DoAuthorizationEx(bool showDialog)
{
    try {
        if (m_services.runServices != nullptr) {
            const run::Services& services = *m_services.runServices;
            const run::SignIn signIn(services.options, services.diadoc, services.ui);
            bool goAhead = false;
            if (showDialog) {
                dialogs::frmDiadocAutorization2 dialog(ui(), options(), diadocAccess(), m_services.clock, this);
                goAhead = dialog.Execute();
            } else {
                goAhead = run::SignIn::signsInAtStart(options(), fAutoStart);
            }
            // Without an account nothing is tried: the last sign-in's organisations and text stay.
            if (goAhead && signIn.hasAccount()) {
                fPersons = std::make_shared<engine::PersonsCollection>();
                m_organisationTree->clear();
                const run::SignIn::Outcome outcome = signIn.signIn();
                fPersons = outcome.organisations.persons;
                m_organisationTree->FillTreeViewPersonsEx(outcome.organisations);
                m_signInLabel->showOutcome(outcome);
                if (!outcome.failed && m_c.theTreeViewPersons->topLevelItemCount() > 0)
                    m_c.theTreeViewPersons->scrollToItem(m_c.theTreeViewPersons->topLevelItem(0));
            }
        }
        m_c.theTreeViewPersons->setEnabled(m_c.theTreeViewPersons->topLevelItemCount() > 0);
        thePathRefresh();
    } catch (...) {
        core::PropagateError(kModule, u"DoAuthorizationEx");
    }
}

void frmDiadocUnloadDocs::theButtonExecute_Click()
{
    // A click let through while the window closes starts nothing.
    if (m_runControl && !m_closing)
        m_runControl->theButtonExecute_Click();
    // The run that a stop from outside ended: the window closes now (unattended, the start timer
    // closes it).
    if (stopAsked() && !fAutoStart && !isBusy())
        close();
}

void frmDiadocUnloadDocs::stopAndClose()
{
    ui().stopWaiting();
    m_c.theStartingTimer->stop();
    if (m_runControl)
        m_runControl->endRuns();
    if (!isBusy() && isVisible())
        close();
}

bool frmDiadocUnloadDocs::stopAsked() const
{
    return m_runControl && m_runControl->endRequested();
}

bool frmDiadocUnloadDocs::stoppedBeforeRun() const
{
    return m_runControl && m_runControl->stoppedBeforeRun();
}

void frmDiadocUnloadDocs::runSignInDialogVariant(int variant)
{
    using Variant = dialogs::frmDiadocAutorization::Variant;
    if (variant == 2) {
        dialogs::frmDiadocAutorization2 dialog(ui(), options(), diadocAccess(), m_services.clock, this);
        dialog.Execute();
        return;
    }
    const Variant older = variant == 0   ? Variant::frmDiadocAutorization
                          : variant == 1 ? Variant::frmDiadocAutorization1
                                         : Variant::frmDiadocAutorization3;
    dialogs::frmDiadocAutorization dialog(older, ui(), options(), diadocAccess(), m_services.clock, this);
    dialog.Execute();
}

int frmDiadocUnloadDocs::lastRunUnloadedCount() const
{
    return m_runControl ? m_runControl->lastRunUnloadedCount() : -1;
}

void frmDiadocUnloadDocs::releaseRun()
{
    if (m_runControl)
        m_runControl->releaseRun();
}

int frmDiadocUnloadDocs::autoStartExitCode() const
{
    return m_runControl ? m_runControl->exitCode() : run::StartSequence::kExitRefused;
}

std::vector<run::OrgNode> frmDiadocUnloadDocs::treeNodes() const
{
    return m_organisationTree->nodes();
}

void frmDiadocUnloadDocs::theStartingTimer_Timer()
{
    // Disabled first, so that a tick arriving while the run processes messages does nothing.
    if (m_c.theStartingTimer->isActive())
        m_c.theStartingTimer->stop();
    else
        return;
    if (fAutoStart) {
        // Nobody is there to close an unattended window: it closes after its run, whatever the
        // run let escape.
        try {
            theButtonExecute_Click();
        } catch (...) {
            core::ReportError(ui(), kModule, u"theButtonExecute_Click");
        }
        theButtonExit_Click();
    }
}

void frmDiadocUnloadDocs::theTimerStatusBar_Timer()
{
    if (m_memoryKept) {
        try {
            m_c.statusPanels[1]->setText(RunStatus::memoryText(core::mSystem::Get_ProcessMemoryInfo()));
        } catch (...) {
            // A run short of descriptors leaves none for a look at /proc: the figures are only
            // shown, so the panel keeps the last ones rather than stop the program with a box.
            const bool tooManyFiles = core::currentError().number() == core::failure::kTooManyFilesNumber;
            // The timer ticks inside a run (the run lets the window's messages through): memory
            // that runs out here is the run's, which stops as at any other allocation that fails
            // inside it. Outside a run the failure is the timer's own.
            if (!tooManyFiles && (!m_runControl || !m_runControl->takeMemoryFailure()))
                throw;
        }
    }
    ui().processEvents();
}

bool frmDiadocUnloadDocs::isDeveloperMode() const
{
    return options().Get_Login() == QString::fromUtf16(kDeveloperLogin) && options().Get_TypeDiadocAccount() == 1;
}

void frmDiadocUnloadDocs::thePathRefresh()
{
    try {
        SSSplitter& splitter = *m_c.theSSSplitter;
        const QString panePath = pane(SSSplitter::kPanePath);
        const auto setPanePathHeight = [&splitter, &panePath](int twips) {
            splitter.setPaneLockHeight(panePath, false);
            splitter.setPaneHeight(panePath, twips);
            splitter.setPaneLockHeight(panePath, true);
        };
        QPalette palette = m_c.thePath->palette();
        if (isDeveloperMode()) {
            m_c.theButtonSelectFolder->setEnabled(true);
            m_c.theButtonSelectFolder->show();
            palette.setColor(QPalette::Base, m_c.thePanelPath->palette().color(QPalette::Base));
            if (m_c.thePath->text().size() < kLongPathLength) {
                if (!m_c.theLabelVeryLongPath->isHidden()) {
                    m_c.theLabelVeryLongPath->hide();
                    m_c.theImageVeryLongPath->hide();
                    setPanePathHeight(kPanePathHeight);
                }
            } else if (m_c.theLabelVeryLongPath->isHidden()) {
                setPanePathHeight(kPanePathHeightWithWarning);
                m_c.theLabelVeryLongPath->show();
                m_c.theImageVeryLongPath->show();
            }
        } else {
            m_c.theButtonSelectFolder->setEnabled(false);
            m_c.theButtonSelectFolder->hide();
            palette.setColor(QPalette::Base, m_c.thePanelPath->palette().color(QPalette::Button));
            m_c.theLabelVeryLongPath->hide();
            m_c.theImageVeryLongPath->hide();
            setPanePathHeight(kPanePathHeight);
        }
        m_c.thePath->setPalette(palette);
        const bool editable = m_c.theButtonSelectFolder->isEnabled();
        m_c.thePath->setReadOnly(!editable);
        m_c.thePath->setFocusPolicy(editable ? Qt::StrongFocus : Qt::NoFocus);
    } catch (...) {
        core::ReportError(ui(), kModule, u"thePathRefresh");
    }
}

void frmDiadocUnloadDocs::theCheckSignatureRejectedRefresh()
{
    try {
        m_c.theCheckSignatureRejected->setEnabled(checkValue(m_c.theCheckFinished) != 1);
    } catch (...) {
        core::ReportError(ui(), kModule, u"theCheckSignatureRejectedRefresh");
    }
}

void frmDiadocUnloadDocs::theButtonSelectFolder_Click()
{
    QString folder = m_c.thePath->text();
    if (core::RunSHBrowseForFolder(ui(), folder, QString::fromUtf16(core::kSelectFolderTitle),
                                   core::BIF_NEWDIALOGSTYLE))
        m_c.thePath->setText(folder);
}

void frmDiadocUnloadDocs::SetBusyMode(int mode)
{
    try {
        if (mode != 0 && mode != 2 && mode != 3) {
            fBusyMode = mode;
            return;
        }
        // The mode first: buttons that could not be updated (memory short) must not keep a run
        // that is over counted as going on, which would refuse the window's close.
        fBusyMode = mode;
        const bool idle = mode == 0;
        m_c.theButtonExecute->setText(idle        ? u"Начать выгрузку"_s
                                      : mode == 2 ? u"Остановить выгрузку"_s
                                                  : u"Остановить"_s);
        m_c.theButtonExecute->setEnabled(true);
        m_c.theButtonOptions->setEnabled(idle);
        m_c.theButtonExit->setEnabled(idle);
        m_c.theButtonAuthorization->setEnabled(idle);
        m_c.theButtonSelectFolder->setEnabled(idle && !m_c.theButtonSelectFolder->isHidden());
        m_c.thePath->setEnabled(idle);
        m_c.theDateTo->setEnabled(idle);
        m_c.theDateFrom->setEnabled(idle);
        m_c.theTreeViewPersons->setEnabled(idle);
    } catch (...) {
        core::PropagateError(kModule, u"SetBusyMode");
    }
}

bool frmDiadocUnloadDocs::takeTypedDates()
{
    // Both boxes read their text, whichever refuses it.
    const bool fromTaken = m_c.theDateFrom->takeText();
    const bool toTaken = m_c.theDateTo->takeText();
    if (fromTaken && toTaken)
        return true;
    // "Оставлена дата" alone reads as if the run went on with the date kept. The box is named:
    // both notes may be shown, one under the other.
    m_c.theDateFrom->prefaceRefusal(u"Выгрузка не начата: дата «с» не принята. "_s);
    m_c.theDateTo->prefaceRefusal(u"Выгрузка не начата: дата «по» не принята. "_s);
    // The focus goes where the person reads first: the box whose note is the upper one.
    (fromTaken ? m_c.theDateTo : m_c.theDateFrom)->setFocus(Qt::OtherFocusReason);
    return false;
}

void frmDiadocUnloadDocs::SaveParameters()
{
    try {
        // What is stored is what the boxes show: a date typed and not yet read (the window closed
        // by its title bar or Alt+F4 with the focus in the box) is read first. A text that is no
        // date is refused and the date the box held is stored.
        m_c.theDateFrom->takeText();
        m_c.theDateTo->takeText();
        core::mFetchlingOptions& store = options();
        store.Set_Path(m_c.thePath->text());
        store.Set_DateTypeSelect(m_c.theComboBoxTypeDate->currentIndex());
        store.Set_FromDate(dateText(m_c.theDateFrom));
        store.Set_ToDate(dateText(m_c.theDateTo));
        for (QTreeWidgetItemIterator node(m_c.theTreeViewPersons); *node != nullptr; ++node) {
            const QString text = (*node)->data(0, Qt::UserRole).toString();
            const run::NodeKey key = run::NodeKey::parse(text);
            store.Set_OrgChecked(key.isEmpty() ? text : key.storedName(),
                                 (*node)->checkState(0) == Qt::Checked ? 1 : 0);
        }
        store.Set_Finished(checkValue(m_c.theCheckFinished));
        store.Set_Internal(checkValue(m_c.theCheckInternal));
        store.Set_NoSended(checkValue(m_c.theCheckNoSended));
        store.Set_Revoked(checkValue(m_c.theCheckRevoked));
        store.Set_SignatureRejected(checkValue(m_c.theCheckSignatureRejected));
        store.Set_Protocol(checkValue(m_c.theCheckProtocol));
    } catch (...) {
        core::PropagateError(kModule, u"SaveParameters");
    }
}

void frmDiadocUnloadDocs::resetCounters()
{
    fMaxDocsInOneList = -1;
    UpdateTasksFailureCounter(0);
    UpdateDocsFailureCounter(0);
    UpdateMaxDocsCountInOneList(0);
}

void frmDiadocUnloadDocs::UpdateTasksFailureCounter(int count)
{
    fTasksFailureCount = count;
    m_c.theTasksFailureCounter->setText(QString::number(count));
    ui().processEvents();
}

void frmDiadocUnloadDocs::UpdateDocsFailureCounter(int count)
{
    fDocsFailureCount = count;
    m_c.theDocsFailureCounter->setText(QString::number(count));
    ui().processEvents();
}

void frmDiadocUnloadDocs::UpdateMaxDocsCountInOneList(int count)
{
    if (count <= fMaxDocsInOneList)
        return;
    fMaxDocsInOneList = count;
    m_c.theMaxDocsCountInOneList->setText(QString::number(count));
    ui().processEvents();
}

void frmDiadocUnloadDocs::theButtonExit_Click()
{
    close();
}

void frmDiadocUnloadDocs::showRefusal()
{
    const QString kind = fBusyMode == 2   ? u" выгрузки документов"_s
                         : fBusyMode == 3 ? u" формирования протокола выгрузки"_s
                                          : u"..."_s;
    core::mOther::iMsgBox(ui(), u"Пока идёт процесс"_s + kind + u",\r\nзакрыть окно невозможно."_s,
                          core::msgbox::vbInformation | core::msgbox::vbOKOnly, applicationTitle());
}

void frmDiadocUnloadDocs::closeEvent(QCloseEvent* event)
{
    // The close lets the window's messages through (the viewer question, the wait for the last
    // run's downloads). A close asked meanwhile never comes here: Qt refuses a close of a window
    // that is closing. A click on Execute meanwhile is refused by the flag.
    m_closing = true;
    bool cancel = false;
    Form_QueryUnload(cancel);
    if (!cancel)
        Form_Unload(cancel);
    m_closing = false;
    if (cancel)
        event->ignore();
    else
        event->accept();
}

bool frmDiadocUnloadDocs::isBusy() const
{
    // A start in the idle mode (its refusal on screen) or a release counts as busy too.
    return fBusyMode != 0 || (m_runControl && m_runControl->isWorking());
}

void frmDiadocUnloadDocs::Form_QueryUnload(bool& cancel)
{
    try {
        cancel = isBusy();
        if (cancel)
            showRefusal();
    } catch (...) {
        core::ReportError(ui(), kModule, u"Form_QueryUnload");
    }
}

void frmDiadocUnloadDocs::Form_Unload(bool& cancel)
{
    try {
        if (isBusy()) {
            cancel = true;
            showRefusal();
            return;
        }
        saveParametersOrTell();
        offerArchiveViewer();
        // The grids let go of the last run's lists before its records and organisations go: the
        // release waits for the downloads in flight, and the window paints meanwhile.
        m_queueViews->unbind();
        fPersons.reset();
        releaseRun();
    } catch (...) {
        core::ReportError(ui(), kModule, u"Form_Unload");
        return;
    }
    try {
        placement().store();
    } catch (...) {
        // The placement is a convenience: a store that refuses it must not keep the window open.
    }
}

void frmDiadocUnloadDocs::saveParametersOrTell()
{
    // Settings the store refuses (a full disk, too many open files) are told, and the window
    // still lets its run go and closes: no failure of the program.
    try {
        SaveParameters();
    } catch (const core::Error& e) {
        const QString cause = e.source().isEmpty() ? e.description() : e.description() + u": "_s + e.source();
        core::mOther::iMsgBox(ui(), u"Настройки программы не сохранены."_s + u"\r\nПроизошла ошибка: "_s + cause,
                              core::msgbox::vbOKOnly | core::msgbox::vbExclamation);
    }
}

void frmDiadocUnloadDocs::offerArchiveViewer()
{
    if (lastRunUnloadedCount() <= 0 || fAutoStart || stopAsked())
        return;
    const int answer = core::mOther::iMsgBox(
        ui(), u"Открыть Ларимо-9: Файловый архив электронных документов в корневой папке выгрузки?"_s,
        core::msgbox::vbInformation | core::msgbox::vbYesNo, applicationTitle());
    if (answer != core::msgbox::vbYes)
        return;
    m_launcher.startArchiveViewer(m_services.registry, options().GetDefault_Path(), ui());
}

WindowPlacement frmDiadocUnloadDocs::placement()
{
    return WindowPlacement(*this, *m_c.theSSSplitter, options().utility());
}

void frmDiadocUnloadDocs::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // The filter column gets its remembered width back; a change of the window's width goes to the
    // queues alone.
    m_c.theSSSplitter->setPaneWidth(pane(SSSplitter::kPaneFilters), fPaneFiltersWidth);
}

} // namespace mainwindow
