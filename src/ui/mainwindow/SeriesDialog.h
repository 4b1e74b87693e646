#pragma once

#include "core/image/ImageFile.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace strobilo {

// Asked before an image series is written: the folder the files go into
// and their format.
class SeriesDialog : public QDialog {
public:
    SeriesDialog(const QString &folder, ImageFileFormat format, QWidget *parent = nullptr);

    QString folder() const;
    ImageFileFormat format() const;

private:
    void chooseFolder();

    QLineEdit *folder_;
    QComboBox *format_;
};

}  // namespace strobilo
