#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace strobilo {

// The application title: the program file's name up to its first dot,
// first character upper case, the rest lower case.
QString applicationTitle();
// The same rule for any program path.
QString applicationTitleFor(const QString &programPath);

enum class DialogKind { Warning, Error, Information, Confirmation };

enum DialogButton : int { ButtonYes = 1, ButtonNo = 2, ButtonOK = 4, ButtonCancel = 8 };

enum ModalResult : int { ResultNone = 0, ResultOK = 1, ResultCancel = 2, ResultYes = 6, ResultNo = 7 };

// A modal question centred on the screen. Buttons stand "&Ja", "&Nein",
// "OK", "Abbrechen" from the left; the default is OK if present, else
// "&Ja"; Escape and the close box answer "Abbrechen" if present, else
// "&Nein". Caption and icon follow the kind ("Bestätigung" with the
// question mark, "Information" with the information icon, ...).
int askUser(const QString &text, DialogKind kind, int buttons);

// A plain message: application title as caption, no icon, one "OK".
void showMessage(const QString &text);

// The application's error box: application title, error icon, one "OK";
// a full stop is appended when the text's last character sorts after ".".
void showErrorBox(const QString &text);

enum class BoxIcon { None, Warning, Error, Information, Question };

// Everything a modal box presents, as the user would see it. Line breaks in
// the text are single carriage returns, exactly as the caller passed them.
struct ShownBox {
    QString caption;
    QString text;
    BoxIcon icon = BoxIcon::None;
    QStringList buttons;  // from the left
    QString defaultButton;
    QString escapeButton;
};

// Answers a box with the caption of the button to press; an empty answer
// stands for the close box.
using BoxAnswerer = std::function<QString(const ShownBox &)>;

// The installed answerer's answer to box, or no value when none is
// installed. Questions a window asks inside itself go through this, so
// tests answer them like boxes.
std::optional<QString> answerOfInstalledAnswerer(const ShownBox &box);

// While one of these lives, boxes are not shown: the answerer decides them.
// Lets headless tests go through code that asks the user.
class ScopedBoxAnswerer {
public:
    explicit ScopedBoxAnswerer(BoxAnswerer answerer);
    ~ScopedBoxAnswerer();
    ScopedBoxAnswerer(const ScopedBoxAnswerer &) = delete;
    ScopedBoxAnswerer &operator=(const ScopedBoxAnswerer &) = delete;

private:
    BoxAnswerer previous_;
};

}  // namespace strobilo
