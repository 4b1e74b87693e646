/*
 * Lets the user type or browse for a folder and pick an image format, which the caller reads back
 * through folder() and format() once the dialog is accepted. The field shows the system's own
 * separators, while folder() hands out forward slashes.
 */
#include "ui/mainwindow/SeriesDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace strobilo {

SeriesDialog::SeriesDialog(const QString &folder, ImageFileFormat format, QWidget *parent)
    : QDialog(parent)
    , folder_(new QLineEdit(QDir::toNativeSeparators(folder), this))
    , format_(new QComboBox(this))
{
    setObjectName(QStringLiteral("SeriesDialog"));
    setWindowTitle(QStringLiteral("Bilderserie exportieren"));
    folder_->setObjectName(QStringLiteral("SeriesFolder"));
    format_->setObjectName(QStringLiteral("SeriesFormat"));
    format_->addItems(imageFileFilters());
    // Relies on imageFileFilters() listing PNG second; format() reads the index back by the same
    // rule, so the two must change together.
    format_->setCurrentIndex(format == ImageFileFormat::Png ? 1 : 0);

    auto *browse = new QPushButton(QStringLiteral("&Ordner …"), this);
    connect(browse, &QPushButton::clicked, this, &SeriesDialog::chooseFolder);
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(folder_, 1);
    folderRow->addWidget(browse);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("&Ordner:"), folderRow);
    form->addRow(QStringLiteral("&Format:"), format_);
    form->addRow(buttons);
    // Comes after the rows are added, since the height is taken from the finished layout.
    resize(480, sizeHint().height());
}

QString SeriesDialog::folder() const
{
    // Blanks around the path are dropped. An empty field gives an empty string, and whether the
    // folder exists is not checked here.
    return QDir::fromNativeSeparators(folder_->text().trimmed());
}

ImageFileFormat SeriesDialog::format() const
{
    return format_->currentIndex() == 1 ? ImageFileFormat::Png : ImageFileFormat::Bmp;
}

void SeriesDialog::chooseFolder()
{
    // Opens at the folder now in the field, typed or chosen.
    QFileDialog dialog(this, QStringLiteral("Ordner für die Bilderserie"), folder());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // Cancelling leaves the field as it was.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        folder_->setText(QDir::toNativeSeparators(dialog.selectedFiles().first()));
}

}  // namespace strobilo
