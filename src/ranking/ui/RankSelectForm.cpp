/*
 * A modal dialog in which the operator picks a category, the kind of rank list and whether teams
 * already on a printed list are included. choose() fills the widgets from a RankListChoice, runs
 * the dialog and, only when it is accepted, writes the selection back into the same struct, so a
 * cancelled dialog leaves the caller's choice untouched. The category is returned as an index into
 * the combo box, and the kind as the id of the checked radio button.
 */
#include "ranking/ui/RankSelectForm.h"

#include "session/UserInterface.h"
#include "session/ui/Forms.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// The widgets are children of the dialog or of its group boxes, so Qt deletes them together with
// the dialog.
TRankSelectForm::TRankSelectForm(Forms &forms, QWidget *parent) : QDialog(parent), m_forms(forms)
{
    setObjectName(QStringLiteral("RankSelectForm"));
    setWindowTitle(QStringLiteral("Rangliste erstellen"));

    auto *categoryBox =
        new QGroupBox(QStringLiteral("Wählen Sie die Kategorie für die Rangberechnung aus"), this);
    auto *categoryLayout = new QHBoxLayout(categoryBox);
    auto *label = new QLabel(QStringLiteral("&Kategorie:"), categoryBox);
    m_category = new QComboBox(categoryBox);
    m_category->setObjectName(QStringLiteral("ComboBox1"));
    m_category->setEditable(false);
    m_category->setMinimumWidth(200);
    label->setBuddy(m_category);
    categoryLayout->addWidget(label);
    categoryLayout->addWidget(m_category, 1);

    m_kindBox = new QGroupBox(QStringLiteral("Welche Rangliste soll erstellt werden"), this);
    m_kindBox->setObjectName(QStringLiteral("RadioGroup1"));
    auto *kindLayout = new QVBoxLayout(m_kindBox);
    // Each button's id equals its index in kinds, so a kind of 0, 1 or 2 in RankListChoice selects
    // the first, second or third button, and readChoice() returns that same id.
    m_kind = new QButtonGroup(this);
    const QStringList kinds{QStringLiteral("&Normaler Anlass"), QStringLiteral("&Zusatzspiel"),
                            QStringLiteral("&Beides")};
    for (int i = 0; i < kinds.size(); ++i) {
        auto *button = new QRadioButton(kinds.at(i), m_kindBox);
        button->setObjectName(QStringLiteral("RadioKind%1").arg(i));
        m_kind->addButton(button, i);
        kindLayout->addWidget(button);
    }

    // Off by default: in automatic mode a list shows only those not yet on a printed one.
    m_withPrinted = new QCheckBox(QStringLiteral("Auch bereits &gedruckte Teams"), this);
    m_withPrinted->setObjectName(QStringLiteral("WithPrintedCheck"));

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    QPushButton *cancel =
        buttons->addButton(QStringLiteral("Abbre&chen"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    connect(ok, &QPushButton::clicked, this, &TRankSelectForm::OKBtnClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(categoryBox);
    layout->addWidget(m_kindBox);
    layout->addWidget(m_withPrinted);
    layout->addWidget(buttons);
    // SetFixedSize makes the dialog as large as its content requires, and the user cannot resize
    // it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Each item keeps its category number as item data; categoryNumbers.value(i) gives 0 for an item
// without a matching number, so a shorter number list does not fail.
void TRankSelectForm::FillCategoryChoice(const RankListChoice &choice)
{
    m_category->clear();
    for (int i = 0; i < choice.categoryItems.size(); ++i)
        m_category->addItem(choice.categoryItems.at(i), choice.categoryNumbers.value(i));
    m_category->setCurrentIndex(choice.categoryIndex);
}

void TRankSelectForm::FormShow(const RankListChoice &choice)
{
    FillCategoryChoice(choice);
    // A kind outside 0..2 has no button, so the check left from an earlier showing stays as it
    // was.
    if (QAbstractButton *button = m_kind->button(choice.kind))
        button->setChecked(true);
    // A disabled kind box still shows the chosen kind, and readChoice() still reads it back.
    m_kindBox->setEnabled(choice.kindEnabled);
    m_withPrinted->setChecked(choice.withPrinted);
}

void TRankSelectForm::OKBtnClick()
{
    // The text is empty when the list has no items or none is selected; the dialog then stays open
    // instead of accepting.
    if (m_category->currentText().isEmpty()) {
        m_forms.ui->information(
            QStringLiteral("Wählen Sie bitt eine Kategorie aus der Liste aus."));
        return;
    }
    accept();
}

void TRankSelectForm::readChoice(RankListChoice &choice) const
{
    // The index, not the category number, is stored; the caller maps it back through its own
    // categoryNumbers.
    choice.categoryIndex = m_category->currentIndex();
    // checkedId() is -1 when no button is checked, for example after an unknown kind was shown to
    // a fresh dialog; the list kind then falls back to 0.
    choice.kind = m_kind->checkedId() < 0 ? 0 : m_kind->checkedId();
    choice.withPrinted = m_withPrinted->isChecked();
}

bool TRankSelectForm::choose(RankListChoice &choice)
{
    FormShow(choice);
    if (exec() != QDialog::Accepted)
        return false;
    readChoice(choice);
    return true;
}
