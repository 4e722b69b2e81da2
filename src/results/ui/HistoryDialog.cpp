/*
 * Shows one participant's change history in a read-only table, one row per HistoryLine in the
 * order given, with a single close button. With no lines, a notice appears above the table, which
 * is still shown with its headings but no rows. The dialog exposes the table through table().
 */
#include "results/ui/HistoryDialog.h"

#include "results/ChangeHistory.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

HistoryDialog::HistoryDialog(const QString &participant, const QList<HistoryLine> &lines,
                             QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("HistoryDialog"));
    setWindowTitle(QStringLiteral("Verlauf von ") + participant);
    resize(760, 420);
    auto *layout = new QVBoxLayout(this);
    if (lines.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("Für diesen Teilnehmer wurde in diesem Anlass noch "
                                               "nichts geändert."),
                                this);
        none->setObjectName(QStringLiteral("EmptyLabel"));
        layout->addWidget(none);
    }
    // Seven columns, one per HistoryLine field, in the order of the cells list below.
    m_table = new QTableWidget(int(lines.size()), 7, this);
    m_table->setObjectName(QStringLiteral("HistoryTable"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("Zeitpunkt"), QStringLiteral("Quelle"),
                                        QStringLiteral("Wer"), QStringLiteral("Posten"),
                                        QStringLiteral("Feld"), QStringLiteral("Alt"),
                                        QStringLiteral("Neu")});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setTabKeyNavigation(false); // arrows move in the table, Tab leaves it
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    // Row height follows the font: its line height plus six pixels.
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_table->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < lines.size(); ++row) {
        const HistoryLine &l = lines.at(row);
        const QStringList cells = {l.time,  l.source,   l.participant, l.post,
                                   l.field, l.oldValue, l.newValue};
        for (int column = 0; column < cells.size(); ++column) {
            auto *item = new QTableWidgetItem(cells.at(column));
            // Columns 5 and 6 hold the old and new values and are right-aligned.
            if (column >= 5)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_table->setItem(row, column, item);
        }
    }
    // Sized after the items are in, so the widths fit the texts.
    m_table->resizeColumnsToContents();
    // The latest change is what the operator usually looks for.
    if (!lines.isEmpty())
        m_table->scrollToBottom();
    layout->addWidget(m_table, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("&Schliessen"));
    // The Close button reports rejected, so the dialog ends through reject.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}
