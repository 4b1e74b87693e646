/*
 * Turns questions, messages and errors into one request record and has it decided either by a
 * modal Qt box or by an installed answerer. The public functions settle caption, icon, buttons and
 * the two special indices, and runBox then takes one of the two paths. Both end in a result code
 * from the button list, falling back to the escape button's. The answerer is shared by the whole
 * process, swapped in and restored by a scope object.
 */
#include "ui/common/MessageBoxes.h"

#include "ui/common/WindowFont.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include <vector>

namespace strobilo {

namespace {

BoxAnswerer &installedAnswerer()
{
    static BoxAnswerer answerer;
    return answerer;
}

struct BoxButton {
    QString caption;
    int result;
};

// Both indices point into buttons and are used unchecked, so the list needs at least one entry
// before the request reaches runBox.
struct BoxRequest {
    QString caption;
    QString text;
    BoxIcon icon = BoxIcon::None;
    std::vector<BoxButton> buttons;
    int defaultIndex = 0;
    int escapeIndex = 0;
};

QMessageBox::Icon messageBoxIcon(BoxIcon icon)
{
    switch (icon) {
    case BoxIcon::Warning: return QMessageBox::Warning;
    case BoxIcon::Error: return QMessageBox::Critical;
    case BoxIcon::Information: return QMessageBox::Information;
    case BoxIcon::Question: return QMessageBox::Question;
    case BoxIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// Texts carry single carriage returns as line breaks; Qt's labels break
// lines only at line feeds.
QString displayedText(QString text)
{
    // Pairs go first: replacing single returns first would turn one "\r\n" into two line feeds and
    // so add a blank line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

class ScreenCentredBox : public QMessageBox {
protected:
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event);
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            // move() places the frame's corner, so the frame with its title bar is centred, not
            // just the contents.
            QRect frame = frameGeometry();
            frame.moveCenter(screen->geometry().center());
            move(frame.topLeft());
        }
    }
};

int answerWith(const BoxAnswerer &answerer, const BoxRequest &request)
{
    ShownBox shown{request.caption, request.text, request.icon, {}, {}, {}};
    for (const BoxButton &button : request.buttons)
        shown.buttons << button.caption;
    shown.defaultButton = request.buttons[request.defaultIndex].caption;
    shown.escapeButton = request.buttons[request.escapeIndex].caption;
    const QString answer = answerer(shown);
    // The answer must equal a caption in full, ampersand included: "&Ja" matches, while "Ja" does
    // not and counts as the escape button, like an empty answer.
    for (const BoxButton &button : request.buttons) {
        if (button.caption == answer)
            return button.result;
    }
    return request.buttons[request.escapeIndex].result;
}

int runBox(const BoxRequest &request)
{
    // Decided before any widget exists, so an answered request never builds a box.
    if (const BoxAnswerer &answerer = installedAnswerer())
        return answerWith(answerer, request);

    ScreenCentredBox box;
    box.setFont(windowFont());
    box.setWindowTitle(request.caption);
    box.setText(displayedText(request.text));
    // Keeps characters such as < in a message from being read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setIcon(messageBoxIcon(request.icon));
    // One role for all buttons keeps them in the order given instead of the
    // order of the desktop's guidelines.
    std::vector<QPushButton *> pushButtons;
    for (const BoxButton &button : request.buttons)
        pushButtons.push_back(box.addButton(button.caption, QMessageBox::ActionRole));
    box.setDefaultButton(pushButtons[request.defaultIndex]);
    box.setEscapeButton(pushButtons[request.escapeIndex]);
    box.exec();
    // The value of exec() is not meaningful for buttons added by caption, so the pressed one is
    // found by its pointer.
    for (std::size_t i = 0; i < pushButtons.size(); ++i) {
        if (box.clickedButton() == pushButtons[i])
            return request.buttons[i].result;
    }
    return request.buttons[request.escapeIndex].result;
}

QString kindCaption(DialogKind kind)
{
    switch (kind) {
    case DialogKind::Warning: return QStringLiteral("Warnung");
    case DialogKind::Error: return QStringLiteral("Fehler");
    case DialogKind::Information: return QStringLiteral("Information");
    case DialogKind::Confirmation: return QStringLiteral("Bestätigung");
    }
    return applicationTitle();
}

BoxIcon kindIcon(DialogKind kind)
{
    switch (kind) {
    case DialogKind::Warning: return BoxIcon::Warning;
    case DialogKind::Error: return BoxIcon::Error;
    case DialogKind::Information: return BoxIcon::Information;
    case DialogKind::Confirmation: return BoxIcon::Question;
    }
    return BoxIcon::None;
}

int indexOfResult(const std::vector<BoxButton> &buttons, int result)
{
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i].result == result)
            return int(i);
    }
    return -1;
}

BoxRequest singleOkBox(const QString &text, BoxIcon icon)
{
    return BoxRequest{applicationTitle(), text, icon, {{QStringLiteral("OK"), ResultOK}}, 0, 0};
}

}  // namespace

QString applicationTitle()
{
    return applicationTitleFor(QCoreApplication::applicationFilePath());
}

QString applicationTitleFor(const QString &programPath)
{
    QString name = QFileInfo(programPath).fileName();
    // Without a dot indexOf gives -1, and left(-1) keeps the whole name. "STROBO.v2.exe" becomes
    // "STROBO" here and "Strobo" below; ".profile" becomes empty.
    name = name.left(name.indexOf(QLatin1Char('.')));
    if (name.isEmpty())
        return name;
    return name.left(1).toUpper() + name.mid(1).toLower();
}

int askUser(const QString &text, DialogKind kind, int buttons)
{
    BoxRequest request{kindCaption(kind), text, kindIcon(kind), {}, 0, 0};
    if (buttons & ButtonYes)
        request.buttons.push_back({QStringLiteral("&Ja"), ResultYes});
    if (buttons & ButtonNo)
        request.buttons.push_back({QStringLiteral("&Nein"), ResultNo});
    if (buttons & ButtonOK)
        request.buttons.push_back({QStringLiteral("OK"), ResultOK});
    if (buttons & ButtonCancel)
        request.buttons.push_back({QStringLiteral("Abbrechen"), ResultCancel});
    // Flags with none of the four known bits still give a button, which keeps index 0 valid.
    if (request.buttons.empty())
        request.buttons.push_back({QStringLiteral("OK"), ResultOK});

    const int ok = indexOfResult(request.buttons, ResultOK);
    const int yes = indexOfResult(request.buttons, ResultYes);
    // For ButtonYes | ButtonNo | ButtonCancel (11) the list is Ja, Nein, Abbrechen: without OK the
    // default is index 0, and escape is index 2. For 3, escape falls to Nein at index 1; for
    // ButtonOK alone both are 0.
    request.defaultIndex = ok >= 0 ? ok : (yes >= 0 ? yes : 0);
    const int cancel = indexOfResult(request.buttons, ResultCancel);
    const int no = indexOfResult(request.buttons, ResultNo);
    request.escapeIndex = cancel >= 0 ? cancel : (no >= 0 ? no : request.defaultIndex);
    return runBox(request);
}

void showMessage(const QString &text)
{
    runBox(singleOkBox(text, BoxIcon::None));
}

void showErrorBox(const QString &text)
{
    QString shown = text;
    // "Datei fehlt" gains a full stop, while a text ending in "." or "!" stays as it is, since
    // neither sorts after ".".
    if (!shown.isEmpty() && shown.back() > QLatin1Char('.'))
        shown += QLatin1Char('.');
    runBox(singleOkBox(shown, BoxIcon::Error));
}

std::optional<QString> answerOfInstalledAnswerer(const ShownBox &box)
{
    if (const BoxAnswerer &answerer = installedAnswerer())
        return answerer(box);
    return std::nullopt;
}

// Keeps the answerer it replaces, so scopes can nest; they must end in reverse order for each to
// restore the right one.
ScopedBoxAnswerer::ScopedBoxAnswerer(BoxAnswerer answerer)
    : previous_(std::exchange(installedAnswerer(), std::move(answerer)))
{
}

ScopedBoxAnswerer::~ScopedBoxAnswerer()
{
    installedAnswerer() = std::move(previous_);
}

}  // namespace strobilo
