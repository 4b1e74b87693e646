#pragma once

#include "core/LayoutSettings.h"

#include <QDialog>

class QColorDialog;
class QFrame;
class QLabel;
class QPainter;
class QPushButton;

namespace strobilo {
class TPaintBox;
class TRadioGroup;
class TSpinEdit;
}  // namespace strobilo

// The layout dialog: edits a working copy of the layout settings with a live
// preview and writes it back whole into the main window's committed copy on
// "OK". Modeless and in front of all other windows; hidden, never destroyed,
// between uses.
class TOKBottomDlg : public QDialog {
    Q_OBJECT

public:
    explicit TOKBottomDlg(strobilo::TLayoutSettings &committed, QWidget *parent = nullptr);

    // Shows the dialog, loading the working copy from the committed copy, or,
    // when it is already visible, only brings it to the front.
    void showOrRaise();

    const strobilo::TLayoutSettings &workingCopy() const { return Working; }

    // Draws text with its cell's top-left corner (before turning) at (x, y),
    // turned counter-clockwise by angle degrees about that point, in the
    // 13-pixel label font, glyphs in the canvas's pen colour on a box in its
    // brush colour. Leaves the canvas's font at the upright label font.
    static void RotatedTextOut(QPainter &canvas, int x, int y, int angle, const QString &text);

    void FormShow();
    void SetDirections();
    void Paint(QPainter &canvas);

    void RadioGroup1Click();
    void RadioGroup2Click();
    void RadioGroup3Click();
    void RadioGroup4Click();
    void RadioGroup5Click();
    void SpinEdit1Change();
    void SpinEdit2Change();
    void SpinEdit3Change();
    void Button1Click();
    void OKBtnClick();
    void CancelBtnClick();

    strobilo::TPaintBox *PaintBox1;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    strobilo::TRadioGroup *RadioGroup1;
    QFrame *Panel1;
    QLabel *Label1;
    strobilo::TSpinEdit *SpinEdit1;
    strobilo::TRadioGroup *RadioGroup2;
    strobilo::TRadioGroup *RadioGroup3;
    strobilo::TRadioGroup *RadioGroup4;
    QFrame *StripGapPanel;
    QLabel *Label2;
    strobilo::TSpinEdit *SpinEdit2;
    QFrame *LineSpacingPanel;
    QLabel *Label3;
    strobilo::TSpinEdit *SpinEdit3;
    QPushButton *Button1;
    strobilo::TRadioGroup *RadioGroup5;
    QColorDialog *ColorDialog1;

public slots:
    // Escape and the close box act as "Abbrechen".
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void createControls();
    void connectHandlers();
    void setTabOrderAsDesigned();
    void centreOnScreen();
    void storeShownValues();

    strobilo::TLayoutSettings &Committed;
    strobilo::TLayoutSettings Working;
    bool shownBefore = false;
};
