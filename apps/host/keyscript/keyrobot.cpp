/*
 * Turns a key script into a list of steps and plays them into the application from its event loop.
 * ParseKeyScript walks the text once, keeping a line and column for messages, and hands each <...>
 * token to ParseToken, which passes it to the wait, waitfor, file or key parser. KeyRobot::start
 * parses the script and schedules step(). step() carries out one step per single-shot timer,
 * scheduling the next before it acts, so typing continues inside a modal dialog that a key opens.
 * Keys go to KeyTarget(), and finished is emitted once: true after the last step, false on the
 * first failure.
 */
#include "keyscript/keyrobot.h"
#include "keyscript/widgetdump.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QKeyEvent>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

namespace qiantai::keyscript {

namespace {

// A key code with the text its event carries; keys that produce no character have an empty text.
struct NamedKey {
    int key;
    const char* text;
};

const QHash<QString, NamedKey>& NamedKeys()
{
    // Built once, on the first call. The loop adds f1 to f12 by offset from Qt::Key_F1, whose
    // values are consecutive: "f3" maps to Key_F1 + 2, which is Key_F3.
    static const QHash<QString, NamedKey> keys = [] {
        QHash<QString, NamedKey> k{
            {QStringLiteral("enter"), {Qt::Key_Return, "\r"}},
            {QStringLiteral("esc"), {Qt::Key_Escape, "\x1b"}},
            {QStringLiteral("tab"), {Qt::Key_Tab, "\t"}},
            {QStringLiteral("backspace"), {Qt::Key_Backspace, "\b"}},
            {QStringLiteral("space"), {Qt::Key_Space, " "}},
            {QStringLiteral("up"), {Qt::Key_Up, ""}},
            {QStringLiteral("down"), {Qt::Key_Down, ""}},
            {QStringLiteral("left"), {Qt::Key_Left, ""}},
            {QStringLiteral("right"), {Qt::Key_Right, ""}},
            {QStringLiteral("home"), {Qt::Key_Home, ""}},
            {QStringLiteral("end"), {Qt::Key_End, ""}},
        };
        for (int n = 1; n <= 12; ++n)
            k.insert(QStringLiteral("f%1").arg(n), {Qt::Key_F1 + n - 1, ""});
        return k;
    }();
    return keys;
}

// The Qt key code of a typed character.
int CharacterKey(QChar c)
{
    // For ASCII, Qt's key code is the upper-case code point, so 'a' gives Key_A. Other characters
    // get Key_unknown and are carried by the event's text alone.
    if (c.unicode() < 0x80) {
        const QChar upper = c.toUpper();
        return upper.unicode();
    }
    return Qt::Key_unknown;
}

struct Cursor {
    // One-based positions, used only in messages and in each step's line and column.
    int line = 1;
    int column = 1;
};

QString Where(const Cursor& at)
{
    return QStringLiteral("line %1, column %2").arg(at.line).arg(at.column);
}

// <wait MS>: a pause of MS milliseconds.
bool ParseWait(const QString& argument, KeyStep& step, QString& problem)
{
    bool ok = false;
    const int ms = argument.toInt(&ok);
    // A bare <wait> fails here because toInt of an empty argument fails; <wait 0> is accepted.
    if (!ok || ms < 0) {
        problem = QStringLiteral("<wait> needs a number of milliseconds");
        return false;
    }
    step.kind = KeyStep::Wait;
    step.ms = ms;
    return true;
}

// <waitfor NAME [TEXT]> or <waitfor:MS NAME [TEXT]>: `word` is the part
// before the first blank, `argument` the rest.
bool ParseWaitFor(const QString& word, const QString& argument, KeyStep& step, QString& problem)
{
    step.kind = KeyStep::WaitFor;
    step.ms = DefaultWaitForMs;
    // A word longer than "waitfor" is "waitfor:MS", and mid(8) skips that prefix: "waitfor:2500"
    // gives 2500, while "waitfor:" alone fails to parse and is refused.
    if (word.size() > 7) {
        bool ok = false;
        step.ms = word.mid(8).toInt(&ok);
        if (!ok || step.ms <= 0) {
            problem = QStringLiteral("<waitfor:MS> needs a time-out in milliseconds");
            return false;
        }
    }
    // The name is the first blank-separated word and the rest is the awaited text. ParseToken has
    // already trimmed the argument, so a blank here always has text after it: "dlg  总计" gives name
    // "dlg" and text "总计".
    const int gap = int(argument.indexOf(QLatin1Char(' ')));
    step.name = gap < 0 ? argument : argument.left(gap);
    step.shown = gap < 0 ? QString() : argument.mid(gap + 1).trimmed();
    step.textAwaited = gap >= 0;
    if (step.name.isEmpty()) {
        problem = QStringLiteral("<waitfor> needs an object name");
        return false;
    }
    return true;
}

// <shot FILE> or <dump FILE>.
bool ParseFileStep(const QString& word, const QString& argument, KeyStep& step, QString& problem)
{
    if (argument.isEmpty()) {
        problem = QStringLiteral("<%1> needs a file name").arg(word);
        return false;
    }
    // ParseToken lower-cased word, so <SHOT x> is a shot as well.
    step.kind = word == QLatin1String("shot") ? KeyStep::Shot : KeyStep::Dump;
    step.file = argument;
    return true;
}

// Takes the leading "Ctrl+", "Shift+" and "Alt+" off `name`; the modifiers
// they name.
Qt::KeyboardModifiers TakeModifiers(QString& name)
{
    Qt::KeyboardModifiers modifiers;
    for (;;) {
        // The loop stops at a leading '+' or a trailing one, so "Ctrl++" loses "Ctrl" and keeps
        // "+". An unknown prefix also stops it and leaves the name whole, so "Foo+x" later fails
        // as an unknown key.
        const int plus = int(name.indexOf(QLatin1Char('+')));
        if (plus <= 0 || plus == name.size() - 1)
            break;
        const QString prefix = name.left(plus).toLower();
        if (prefix == QLatin1String("ctrl"))
            modifiers |= Qt::ControlModifier;
        else if (prefix == QLatin1String("shift"))
            modifiers |= Qt::ShiftModifier;
        else if (prefix == QLatin1String("alt"))
            modifiers |= Qt::AltModifier;
        else
            break;
        name = name.mid(plus + 1);
    }
    return modifiers;
}

// A key token: a named key, a keypad digit <KPn> or a single character with
// modifiers, each perhaps after modifiers.
bool ParseKey(const QString& token, KeyStep& step, QString& problem)
{
    QString name = token;
    const Qt::KeyboardModifiers modifiers = TakeModifiers(name);
    step.kind = KeyStep::Key;
    const QString lower = name.toLower();
    // Named keys are looked up in lower case and keep any modifiers taken off: "Ctrl+Enter" gives
    // Key_Return with text "\r" and ControlModifier.
    const auto named = NamedKeys().constFind(lower);
    if (named != NamedKeys().constEnd()) {
        step.key = named->key;
        step.text = QString::fromLatin1(named->text);
        step.modifiers = modifiers;
        return true;
    }
    // "KP7" gives Key_7, text "7" and the keypad modifier added to any others.
    if (lower.size() == 3 && lower.startsWith(QLatin1String("kp")) && lower[2].isDigit()) {
        step.key = Qt::Key_0 + lower[2].digitValue();
        step.text = lower.mid(2);
        step.modifiers = modifiers | Qt::KeypadModifier;
        return true;
    }
    // A single character with modifiers, e.g. <Alt+O>.
    if (modifiers != Qt::NoModifier && name.size() == 1) {
        // A single character inside <> needs a modifier, since plain characters are typed outside
        // tokens. With Ctrl or Alt the event has no text; with Shift alone it keeps the character
        // as written, so <Shift+a> gives Key_A with text "a".
        step.key = CharacterKey(name[0]);
        step.text = (modifiers & (Qt::ControlModifier | Qt::AltModifier)) ? QString() : name;
        step.modifiers = modifiers;
        return true;
    }
    problem = QStringLiteral("unknown key");
    return false;
}

// Parses the inside of <...>; false with `problem` set when it is not a
// known token.
bool ParseToken(const QString& inside, KeyStep& step, QString& problem)
{
    // Any token with a blank that is not wait, waitfor, shot or dump is refused before key parsing
    // is tried.
    const QString trimmed = inside.trimmed();
    const int blank = int(trimmed.indexOf(QLatin1Char(' ')));
    const QString word = (blank < 0 ? trimmed : trimmed.left(blank)).toLower();
    const QString argument = blank < 0 ? QString() : trimmed.mid(blank + 1).trimmed();

    if (word == QLatin1String("wait"))
        return ParseWait(argument, step, problem);
    if (word == QLatin1String("waitfor") || word.startsWith(QLatin1String("waitfor:")))
        return ParseWaitFor(word, argument, step, problem);
    if (word == QLatin1String("shot") || word == QLatin1String("dump"))
        return ParseFileStep(word, argument, step, problem);
    if (blank >= 0) {
        problem = QStringLiteral("unknown token");
        return false;
    }
    return ParseKey(trimmed, step, problem);
}

// The visible window nearest to `last` (itself or the window of one of its
// parents), else any visible ordinary window.
QWidget* FallbackWindow(QWidget* last)
{
    // Each step moves to the window of the parent, climbing from a closed dialog to the window
    // that owned it. Failing that, the first visible top-level window that is not a popup, tooltip
    // or splash screen is taken.
    for (QWidget* w = last; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        if (w->isVisible())
            return w;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        const Qt::WindowType type = w->windowType();
        if (w->isVisible() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen)
            return w;
    }
    return nullptr;
}

} // namespace

bool ParseKeyScript(const QString& script, QList<KeyStep>& steps, QString& error)
{
    steps.clear();
    error.clear();
    Cursor at;
    auto advance = [&at](QChar c) {
        if (c == QLatin1Char('\n')) {
            ++at.line;
            at.column = 1;
        } else {
            ++at.column;
        }
    };
    int i = 0;
    const int n = int(script.size());
    while (i < n) {
        const QChar c = script[i];
        // A comment runs up to the newline, and that newline is then consumed as white space.
        if (c == QLatin1Char('#')) {
            while (i < n && script[i] != QLatin1Char('\n'))
                advance(script[i++]);
            continue;
        }
        // White space, newlines included, is never typed; only <Space> types a blank.
        if (c.isSpace()) {
            advance(c);
            ++i;
            continue;
        }
        if (c == QLatin1Char('>')) {
            error = QStringLiteral("%1: stray '>'").arg(Where(at));
            return false;
        }
        KeyStep step;
        step.line = at.line;
        step.column = at.column;
        if (c == QLatin1Char('<')) {
            // The scan also stops at '<' or a newline, so a token can neither nest nor span lines:
            // "<Enter" at a line's end is reported as the unclosed token "<Enter".
            int close = i + 1;
            while (close < n && script[close] != QLatin1Char('>') && script[close] != QLatin1Char('<') &&
                   script[close] != QLatin1Char('\n'))
                ++close;
            if (close >= n || script[close] != QLatin1Char('>')) {
                error = QStringLiteral("%1: unclosed token \"%2\"").arg(Where(at), script.mid(i, close - i));
                return false;
            }
            // The token with its brackets is used only to quote it in the message.
            const QString token = script.mid(i, close - i + 1);
            QString problem;
            if (!ParseToken(script.mid(i + 1, close - i - 1), step, problem)) {
                error = QStringLiteral("%1: %2 %3").arg(Where(at), problem, token);
                return false;
            }
            steps.append(step);
            // Every character of the token is passed to advance so that later columns stay right.
            for (; i <= close; ++i)
                advance(script[i]);
            continue;
        }
        // One typed character; a surrogate pair is one character.
        int length = 1;
        // A character outside the Basic Multilingual Plane is two UTF-16 units; both become the
        // step's text, with Key_unknown.
        if (c.isHighSurrogate() && i + 1 < n && script[i + 1].isLowSurrogate())
            length = 2;
        step.kind = KeyStep::Key;
        step.text = script.mid(i, length);
        step.key = length == 1 ? CharacterKey(c) : int(Qt::Key_unknown);
        // Only ASCII capitals get Shift: "A" gives Key_A, Shift, text "A", while "a" gives Key_A
        // with no modifier and text "a".
        if (length == 1 && c.isLetter() && c.isUpper() && c.unicode() < 0x80)
            step.modifiers = Qt::ShiftModifier;
        steps.append(step);
        for (int k = 0; k < length; ++k)
            advance(script[i++]);
    }
    return true;
}

QWidget* KeyTarget()
{
    if (QWidget* grabber = QWidget::keyboardGrabber())
        return grabber;
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    QWidget* focus = QApplication::focusWidget();
    // While a modal widget is active, the focus counts only if it lies in that modal window;
    // otherwise the modal's own focus widget, or the modal itself, takes the key.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (focus && focus->window() == modal)
            return focus;
        return modal->focusWidget() ? modal->focusWidget() : modal;
    }
    if (focus && focus->isVisible())
        return focus;
    if (QWidget* active = QApplication::activeWindow())
        return active->focusWidget() ? active->focusWidget() : active;
    return nullptr;
}

KeyRobot::KeyRobot(QObject* parent) : QObject(parent) {}

KeyRobot::~KeyRobot() = default;

// Nothing is typed here: the first step runs from the event loop, so a caller can start the robot
// and then enter a modal dialog's loop.
bool KeyRobot::start(const QString& script)
{
    QString error;
    if (!ParseKeyScript(script, steps_, error)) {
        error_ = error;
        running_ = false;
        return false;
    }
    error_.clear();
    next_ = 0;
    targetWaits_ = 0;
    waitingFor_.invalidate();
    running_ = true;
    schedule(interval_);
    return true;
}

void KeyRobot::schedule(int ms)
{
    // A fresh timer per step: a timer does not fire again while its own
    // handler runs, so a key that opens a modal dialog would otherwise stop
    // the typing inside that dialog.
    QTimer::singleShot(ms, this, &KeyRobot::step);
}

void KeyRobot::step()
{
    if (!running_)
        return;
    // The only success path: running_ is cleared before finished(true), so a later timer firing
    // does nothing.
    if (next_ >= steps_.size()) {
        running_ = false;
        emit finished(true);
        return;
    }
    // next_ advances first; the waiting branches step it back to retry the same step.
    const KeyStep s = steps_[next_++];
    switch (s.kind) {
    case KeyStep::Wait:
        schedule(s.ms);
        break;
    case KeyStep::WaitFor:
        // awaited() may have failed the step and cleared running_, in which case no new poll is
        // scheduled.
        if (awaited(s)) {
            schedule(interval_);
        } else if (running_) {
            --next_;
            schedule(WaitForPollMs);
        }
        break;
    case KeyStep::Shot:
        schedule(interval_);
        saveShot(s);
        break;
    case KeyStep::Dump:
        schedule(interval_);
        saveDump(s);
        break;
    case KeyStep::Key:
        // Right after a dialog closes no window may be active: activate the
        // window it belonged to, as a window manager would, and type on once
        // the focus has settled.
        if (!KeyTarget()) {
            if (QWidget* window = FallbackWindow(lastWindow_))
                window->activateWindow();
            // Retries are counted per key: at 5 ms each, the 1001st gives 5005 > 5000 and fails,
            // so a key waits about five seconds for a target.
            if (++targetWaits_ * TargetPollMs > TargetWaitLimitMs) {
                fail(QStringLiteral("line %1, column %2: no widget to type into").arg(s.line).arg(s.column));
                return;
            }
            --next_;
            schedule(TargetPollMs);
            return;
        }
        // Reset so that each key gets its own five seconds.
        targetWaits_ = 0;
        schedule(interval_);
        sendKey(s);
        break;
    }
}

void KeyRobot::fail(const QString& message)
{
    // Only the first failure is kept and reported, so finished is emitted at most once per run.
    if (!running_)
        return;
    error_ = message;
    running_ = false;
    emit finished(false);
}

void KeyRobot::sendKey(const KeyStep& s)
{
    // QPointer notices when the press deletes the target, for example a dialog closing on Enter;
    // the release is then not sent. lastWindow_ lets FallbackWindow find the owner window later.
    QPointer<QWidget> target = KeyTarget();
    lastWindow_ = target->window();
    // Sent, not spontaneous: QApplication then offers a key press to the
    // shortcuts first (ShortcutOverride), as for a key from the keyboard.
    QKeyEvent press(QEvent::KeyPress, s.key, s.modifiers, s.text);
    QCoreApplication::sendEvent(target, &press);
    if (!target)
        return;
    QKeyEvent release(QEvent::KeyRelease, s.key, s.modifiers, s.text);
    QCoreApplication::sendEvent(target, &release);
}

bool KeyRobot::awaited(const KeyStep& s)
{
    // The awaited text is passed only when the step names one; without it, the name alone is
    // looked for.
    if (FindShownWidget(s.name, s.textAwaited ? &s.shown : nullptr)) {
        waitingFor_.invalidate();
        return true;
    }
    // The time-out counts from the first miss. The timer is invalidated on success and on
    // time-out, so the next waitfor starts fresh.
    if (!waitingFor_.isValid()) {
        waitingFor_.start();
    } else if (waitingFor_.elapsed() >= s.ms) {
        waitingFor_.invalidate();
        const QString awaitedWhat =
            s.textAwaited ? QStringLiteral("%1 showing \"%2\"").arg(s.name, s.shown) : s.name;
        fail(QStringLiteral("line %1, column %2: %3 not seen within %4 ms; visible then:\n%5")
                 .arg(s.line)
                 .arg(s.column)
                 .arg(awaitedWhat)
                 .arg(s.ms)
                 .arg(DumpVisibleWindows()));
    }
    return false;
}

void KeyRobot::saveShot(const KeyStep& s)
{
    // The window is the active modal widget, else the active window, else the window of the key
    // target.
    QWidget* window = QApplication::activeModalWidget();
    if (!window)
        window = QApplication::activeWindow();
    if (!window && KeyTarget())
        window = KeyTarget()->window();
    if (!window) {
        fail(QStringLiteral("line %1, column %2: no window for <shot %3>")
                 .arg(s.line)
                 .arg(s.column)
                 .arg(s.file));
        return;
    }
    // QPixmap::save picks the image format from the file's suffix.
    if (!window->grab().save(s.file))
        fail(QStringLiteral("line %1, column %2: could not save %3").arg(s.line).arg(s.column).arg(s.file));
}

void KeyRobot::saveDump(const KeyStep& s)
{
    QFile file(s.file);
    // Truncate drops any earlier content of the file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(DumpWidgetTexts().toUtf8()) < 0)
        fail(QStringLiteral("line %1, column %2: could not write %3").arg(s.line).arg(s.column).arg(s.file));
}

bool KeyRobot::waitDone(int timeoutMs)
{
    // A nested event loop runs until finished or the time limit. After a time-out, running_ is
    // cleared so a pending step() returns at once, and the message names next_ of the step count.
    if (running_) {
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(this, &KeyRobot::finished, &loop, &QEventLoop::quit);
        limit.start(timeoutMs);
        loop.exec();
        if (running_) {
            running_ = false;
            error_ = QStringLiteral("the script was not done after %1 ms (%2 of %3 steps)")
                         .arg(timeoutMs)
                         .arg(next_)
                         .arg(steps_.size());
        }
    }
    // Also true when no script was running and nothing failed.
    return error_.isEmpty();
}

bool KeyRobot::run(const QString& script, QString* error)
{
    KeyRobot robot;
    // waitDone runs with its default of 30000 ms, and the error is read whether or not start
    // succeeded.
    const bool ok = robot.start(script) && robot.waitDone();
    if (error)
        *error = robot.error();
    return ok;
}

} // namespace qiantai::keyscript
