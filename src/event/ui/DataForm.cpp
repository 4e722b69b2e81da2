/*
 * Dialog that lists posts or categories in a table over MasterDataModel; its own MasterDataList,
 * m_list, holds the rows, the selection and the edit state. PostenItemClick or KategorienItemClick
 * sets ListMode and opens the dialog, and FormShow hands the mode to m_list and loads the rows.
 * Each button first copies the grid's current row into m_list and lets m_list act. It then calls
 * showRows, which reloads the model and selects m_list's row again. Database errors are passed
 * through guarded to the user interface.
 */
#include "event/ui/DataForm.h"

#include "event/ui/DataDetailForm.h"
#include "event/ui/MasterDataModel.h"
#include "session/Competition.h"
#include "session/Guard.h"
#include "session/ui/Forms.h"
#include "session/ui/ListKeys.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TDataForm::TDataForm(Forms &forms, QWidget *parent)
    : QDialog(parent), m_forms(forms), m_list(forms.competition->data(), *forms.ui)
{
    setObjectName(QStringLiteral("DataForm"));
    setWindowTitle(QStringLiteral("Stammdaten"));

    m_group = new QGroupBox(this);
    m_group->setObjectName(QStringLiteral("GroupBox1"));
    m_model = new MasterDataModel(m_list, this);
    m_grid = new QTableView(m_group);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows change only through the detail form, never by editing in the grid.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 4);
    auto *groupLayout = new QVBoxLayout(m_group);
    groupLayout->addWidget(m_grid);

    const auto button = [this](const QString &text, const char *name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    QPushButton *newBtn = button(QStringLiteral("&Neu"), "NewBtn");
    QPushButton *editBtn = button(QStringLiteral("&Bearbeiten"), "EditBtn");
    QPushButton *deleteBtn = button(QStringLiteral("&Löschen"), "DeleteBtn");
    QPushButton *closeBtn = button(QStringLiteral("S&chliessen"), "CloseBtn");
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(newBtn);
    buttons->addWidget(editBtn);
    buttons->addWidget(deleteBtn);
    buttons->addStretch(1);
    buttons->addWidget(closeBtn);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_group, 1);
    layout->addLayout(buttons);
    resize(560, 360);

    connect(newBtn, &QPushButton::clicked, this, [this] { NewBtnClick(); });
    connect(editBtn, &QPushButton::clicked, this, [this] { EditBtnClick(); });
    connect(deleteBtn, &QPushButton::clicked, this, [this] { DeleteBtnClick(); });
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid, &QTableView::doubleClicked, this, [this] { EditBtnClick(); });
    // Keys bound in the order new, delete and edit trigger the same buttons.
    bindListKeys(m_grid, {clickOf(newBtn), clickOf(deleteBtn), clickOf(editBtn)});
}

void TDataForm::KategorienItemClick()
{
    ListMode = QLatin1Char('K');
    exec();
}

void TDataForm::PostenItemClick()
{
    ListMode = QLatin1Char('P');
    exec();
}

int TDataForm::exec()
{
    FormShow();
    return QDialog::exec();
}

void TDataForm::FormShow()
{
    m_list.ListMode = ListMode;
    m_group->setTitle(m_list.groupCaption());
    // Starts the list at the top; SetupList then clamps this position against the freshly loaded
    // rows.
    m_list.setCurrentRow(0);
    guarded(*m_forms.ui, [this] { m_list.SetupList(); });
    showRows();
    const int cw = m_grid->fontMetrics().averageCharWidth();
    for (int column = 0; column < m_model->columnCount(); ++column)
        m_grid->setColumnWidth(column, m_model->widthInCharacters(column) * cw + 8);
}

void TDataForm::showRows()
{
    m_model->reload();
    // -1 for an empty list, in which case no row is selected.
    const int row = m_list.currentRow();
    if (row >= 0) {
        const QModelIndex index = m_model->index(row, 0);
        m_grid->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_grid->scrollTo(index);
    }
}

void TDataForm::NewBtnClick()
{
    m_list.NewBtnClick();
    DisplayDataDetailForm();
}

void TDataForm::EditBtnClick()
{
    // The user may have moved in the grid since the last sync, so m_current follows the grid
    // before editing.
    if (m_grid->currentIndex().isValid())
        m_list.setCurrentRow(m_grid->currentIndex().row());
    m_list.EditBtnClick();
    DisplayDataDetailForm();
}

void TDataForm::DeleteBtnClick()
{
    if (m_grid->currentIndex().isValid())
        m_list.setCurrentRow(m_grid->currentIndex().row());
    guarded(*m_forms.ui, [this] { m_list.DeleteBtnClick(); });
    showRows();
}

void TDataForm::DisplayDataDetailForm()
{
    TDataDetailForm *detail = m_forms.DataDetailForm;
    detail->setList(&m_list);
    // Post runs only when the detail form was accepted; its errors are reported, and the dialog
    // returns to the list.
    if (detail->exec() == QDialog::Accepted)
        guarded(*m_forms.ui, [this, detail] { m_list.Post(detail->input()); });
    // Always returns m_list to Browse and clears m_pending, whether or not Post ran.
    m_list.Cancel();
    // The detail form is shared through Forms, so clearing the pointer leaves it unbound from this
    // list until the next setList.
    detail->setList(nullptr);
    showRows();
}
