/*
 * The host's main window, built as a three-page stack: login at index 0, the menu at 1, and the
 * module container. Login checks the password through the host's VerifyPassword dispatch. The menu
 * loads the sales module once through ModuleLoader and hands it the container. The container turns
 * the module's close event into moduleClosed, which returns to the menu, or ends the program when
 * openDirectly opened it. The window holds a reference on the StoreHost from construction to
 * destruction.
 */
#include "hostwindow.h"

#include "base/logcategories.h"
#include "qiantai/dispids.h"
#include "qiantai/entry.h"
#include "qiantai/hostcontract.h"
#include "sale/offlinestate.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace qiantai::host {

QString CloseHostQuestion(int unsent)
{
    // Zero or a negative count gives an empty question, which closeEvent takes as leave to close
    // without asking.
    if (unsent <= 0)
        return {};
    return UnsentSalesNotice(unsent) + QStringLiteral("确定要关闭门店管理系统吗？");
}

Result<> CheckLogin(StoreHost& host, const QString& code, const QString& password)
{
    // The third slot is filled by the host with the refusal message, which is read only when the
    // call returns false. The code is trimmed; the password is passed as typed.
    QVariantList args{code.trimmed(), password, QVariant()};
    if (host.invoke(dispid::VerifyPassword, args).toBool())
        return {};
    return Failure{args[2].toString()};
}

bool ModuleContainer::event(QEvent* e)
{
    // The close event is consumed here, by returning true, and re-emitted as the moduleClosed
    // signal.
    if (e->type() == ScreenClosedEventType) {
        emit moduleClosed();
        return true;
    }
    return QWidget::event(e);
}

void ModuleContainer::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Only direct children get the panel event, height first: a 1024×768 resize sends (768, 1024).
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        PanelResizeEvent resize(e->size().height(), e->size().width());
        QCoreApplication::sendEvent(child, &resize);
    }
}

HostWindow::HostWindow(StoreHost* host, QWidget* parent) : QMainWindow(parent), host_(host)
{
    // Balanced by the release() in the destructor.
    host_->addRef();
    setWindowTitle(QStringLiteral("门店管理系统"));
    pages_ = new QStackedWidget(this);
    setCentralWidget(pages_);

    auto* loginPage = new QWidget;
    auto* form = new QFormLayout(loginPage);
    code_ = new QLineEdit;
    password_ = new QLineEdit;
    password_->setEchoMode(QLineEdit::Password);
    auto* enter = new QPushButton(QStringLiteral("登录"));
    form->addRow(QStringLiteral("操作员:"), code_);
    form->addRow(QStringLiteral("密  码:"), password_);
    form->addRow(enter);
    connect(enter, &QPushButton::clicked, this, &HostWindow::login);
    connect(password_, &QLineEdit::returnPressed, this, &HostWindow::login);
    connect(code_, &QLineEdit::returnPressed, password_, qOverload<>(&QWidget::setFocus));
    pages_->addWidget(loginPage);

    auto* menuPage = new QWidget;
    auto* menu = new QVBoxLayout(menuPage);
    auto* sales = new QPushButton(QStringLiteral("前台销售"));
    auto* quit = new QPushButton(QStringLiteral("退出"));
    menu->addStretch();
    menu->addWidget(sales);
    menu->addWidget(quit);
    menu->addStretch();
    connect(sales, &QPushButton::clicked, this, &HostWindow::openModule);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    pages_->addWidget(menuPage);

    container_ = new ModuleContainer;
    pages_->addWidget(container_);
    // moduleOpen_ is cleared before exiting with status 0 or going back to the menu at index 1.
    connect(container_, &ModuleContainer::moduleClosed, this, [this] {
        moduleOpen_ = false;
        if (exitOnClose_)
            QCoreApplication::exit(0);
        else
            showMenu();
    });
    code_->setFocus();
}

HostWindow::~HostWindow()
{
    host_->release();
}

void HostWindow::closeEvent(QCloseEvent* e)
{
    QVariantList args = contract::GetOfflineState::args({QString()});
    // If the unsent count cannot be read, the window closes without asking and the reason is only
    // logged.
    if (!host_->invoke(dispid::GetOfflineState, args).toBool()) {
        // The sales stay in the standby whatever is answered here.
        qCWarning(lcStartup).noquote() << "unsent sales not counted:" << args.last().toString();
        e->accept();
        return;
    }
    const QString question = CloseHostQuestion(contract::GetOfflineState::answer(args).unsent);
    // No is the default button, and any answer but Yes keeps the window open.
    if (!question.isEmpty() &&
        QMessageBox::question(this, windowTitle(), question, QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No) != QMessageBox::Yes) {
        e->ignore();
        return;
    }
    e->accept();
}

void HostWindow::login()
{
    if (const Result<> login = CheckLogin(*host_, code_->text(), password_->text()); !login) {
        QMessageBox::warning(this, QStringLiteral("登录"), login.error());
        password_->clear();
        return;
    }
    // The operator is stored only after a successful check, and the password field is cleared
    // either way.
    operator_ = code_->text().trimmed();
    password_->clear();
    showMenu();
}

void HostWindow::showMenu()
{
    pages_->setCurrentIndex(1);
}

void HostWindow::openModule()
{
    // A failed load leaves moduleLoaded_ false, so the next click tries the library again.
    if (!moduleLoaded_) {
        const Result<> loaded = loader_.load();
        moduleLoaded_ = loaded.ok();
        if (!loaded) {
            QMessageBox::critical(this, QStringLiteral("前台销售"), loaded.error());
            return;
        }
    }
    pages_->setCurrentWidget(container_);
    moduleOpen_ = true;
    loader_.open(this, container_, operator_, host_);
}

Result<> HostWindow::openDirectly(const QString& operatorCode)
{
    // Skips login and the menu. exitOnClose_ makes the module's close end the program.
    const Result<> loaded = loader_.load();
    moduleLoaded_ = loaded.ok();
    if (!loaded)
        return loaded;
    operator_ = operatorCode.trimmed();
    exitOnClose_ = true;
    pages_->setCurrentWidget(container_);
    moduleOpen_ = true;
    loader_.open(this, container_, operator_, host_);
    return {};
}

} // namespace qiantai::host
