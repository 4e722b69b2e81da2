/*
 * Builds and runs the dialog in which one team or group record is typed in or changed, as a thin
 * view over a TeamEditor. The constructor places every control by fixed coordinates, and SetLayout
 * moves the shared rows between the taller team layout and the shorter group layout, hiding the
 * team-only controls. exec first runs FormShow, which fills the category list and lets the editor
 * prepare the record for the mode and TeamNr the caller set; the dialog opens only if that
 * succeeds. On save, input gathers the typed fields and hands them to the editor, and its result
 * decides whether the dialog stays open, begins the next record or closes.
 */
#include "participants/ui/TeamForm.h"

#include "data/DataLibrary.h"
#include "event/ui/DataForm.h"
#include "session/Competition.h"
#include "session/Guard.h"
#include "session/UserInterface.h"
#include "session/ui/Forms.h"
#include "session/ui/HelpWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Fixed pixel geometry of the form, with the button column and total width derived from it:
// ButtonLeft = 8 + 330 + 10 = 348 and FormWidth = 348 + 85 + 8 = 441.
constexpr int FrameLeft = 8;
constexpr int FrameTop = 8;
constexpr int FrameWidth = 330;
constexpr int LabelLeft = 16;
constexpr int LabelWidth = 90;
constexpr int FieldLeft = 110;
constexpr int FieldWidth = 212;
// A drop-down, the 3 pixel gap and its small button take 185 + 3 + 24 = 212, so they end exactly
// where a full-width field ends.
constexpr int ComboWidth = 185;
constexpr int SmallButtonWidth = 24;
constexpr int FieldHeight = 22;
constexpr int ButtonLeft = FrameLeft + FrameWidth + 10;
constexpr int ButtonWidth = 85;
constexpr int FormWidth = ButtonLeft + ButtonWidth + 8;

// Rows of the team layout, as tops of their labels; a control sits a little above its label
// so that the texts line up.
constexpr int StartNrTop = 30;
constexpr int NameTop = 55;
constexpr int VornameTop = 80;
constexpr int HundTop = 130;
constexpr int RasseTop = 155;
constexpr int AddGameTop = 198;

// Geometry that differs between the team and the group layout. Rows present in both kinds are
// moved per kind in SetLayout, while the team-only rows keep their fixed tops.
struct KindLayout
{
    const char *caption;
    const char *frameCaption;
    int height;
    int frameHeight;
    int vereinTop;
    int categoryTop;
    int printTop;
};

// The group layout is shorter because Vorname, Hund, Rasse and the Zusatzspiel box are hidden.
// Verein moves up from 105 to 80 and Kategorie from 180 to 105.
constexpr KindLayout TeamLayout{"Team", "Angaben zum Team", 296, 211, 105, 180, 245};
constexpr KindLayout GroupLayout{"Gruppe", "Angaben zur Gruppe", 199, 136, 80, 105, 150};

// A drop-down and its button sit 5 above the top of their label.
void placeWithButton(QWidget *box, QWidget *button, int labelTop)
{
    // The button sits 3 pixels right of the drop-down, at 110 + 185 + 3 = 298, on the same row.
    box->setGeometry(FieldLeft, labelTop - 5, ComboWidth, FieldHeight);
    button->setGeometry(FieldLeft + ComboWidth + 3, labelTop - 5, SmallButtonWidth, FieldHeight);
}

} // namespace

// Creates every control with the dialog as parent, in window coordinates rather than inside the
// frame. Then it wires the buttons and starts in the team layout; the pick lists are filled only
// when a database is open.
TTeamForm::TTeamForm(Forms &forms, QWidget *parent)
    : QDialog(parent), m_forms(forms), m_editor(*forms.competition)
{
    setObjectName(QStringLiteral("TeamForm"));

    m_frame = new QGroupBox(this);
    m_frame->setObjectName(QStringLiteral("GroupBox1"));

    // Labels take the fixed label column, width 90 and height 17, with their top at the row top.
    const auto label = [this](const QString &text, const char *name, int top) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(LabelLeft, top, LabelWidth, 17);
        return l;
    };
    // A line edit sits 3 pixels above its label top so the texts line up, and maxLength bounds
    // what the field accepts.
    const auto edit = [this](const char *name, int maxLength, int top, int width) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(maxLength);
        e->setGeometry(FieldLeft, top - 3, width, FieldHeight);
        return e;
    };
    // Editable drop-down whose list only offers values: NoInsert keeps typed text out of the list,
    // and the inner line edit carries the length limit.
    const auto pickList = [this](const char *name, int maxLength) {
        auto *c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->lineEdit()->setMaxLength(maxLength);
        return c;
    };
    // The helpers beside the fields are not in the Tab order: typing a team in Tab rhythm
    // must go from field to field. Their keys are F5 in the pick list (reload) and Insert
    // in the category box (maintain categories).
    const auto smallButton = [this](const QString &text, const char *name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // Never becomes the default button, so Enter keeps going to Speichern.
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };

    QLabel *startNrLabel = label(QStringLiteral("S&tartnummer:"), "StartNrLabel", StartNrTop);
    // As many digits as the largest start number an event holds: a proposed 1000 is shown
    // whole, never cut to 100.
    m_startNr =
        edit("StartNr", int(QString::number(TeamEditor::MaxStartNr).size()), StartNrTop, 80);
    QLabel *nameLabel = label(QStringLiteral("&Name:"), "NameLabel", NameTop);
    m_name = edit("Name", 50, NameTop, FieldWidth);
    QLabel *vornameLabel = label(QStringLiteral("&Vorname:"), "VornameLabel", VornameTop);
    m_vorname = edit("Vorname", 25, VornameTop, FieldWidth);
    // Verein and Kategorie get their final position in SetLayout, because their rows differ
    // between the two layouts; the team tops used here are only the start.
    m_vereinLabel = label(QStringLiteral("V&erein:"), "VereinLabel", TeamLayout.vereinTop);
    m_verein = pickList("Verein", 50);
    m_vereinBtn = smallButton(QStringLiteral("<"), "VereinBtn");
    QLabel *hundLabel = label(QStringLiteral("&Hund:"), "HundLabel", HundTop);
    m_hund = edit("Hund", 25, HundTop, FieldWidth);
    QLabel *rasseLabel = label(QStringLiteral("&Rasse:"), "RasseLabel", RasseTop);
    m_rasse = pickList("Rasse", 35);
    m_rasseBtn = smallButton(QStringLiteral("<"), "RasseBtn");
    // Rasse exists only in the team layout, so it is placed once here and never moved.
    placeWithButton(m_rasse, m_rasseBtn, RasseTop);
    m_categoryLabel =
        label(QStringLiteral("&Kategorie:"), "KategorieLabel", TeamLayout.categoryTop);
    // Not editable, so a team can only take a listed category; the category number travels as item
    // data.
    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("KatNr"));
    m_category->setEditable(false);
    m_categoryBtn = smallButton(QStringLiteral("..."), "KategorieBtn");
    // Buddies let the underlined letter of each label move focus to its field.
    startNrLabel->setBuddy(m_startNr);
    nameLabel->setBuddy(m_name);
    vornameLabel->setBuddy(m_vorname);
    m_vereinLabel->setBuddy(m_verein);
    hundLabel->setBuddy(m_hund);
    rasseLabel->setBuddy(m_rasse);
    m_categoryLabel->setBuddy(m_category);
    m_addGame = new QCheckBox(QStringLiteral("Nimmt am &Zusatzwettbewerb teil"), this);
    m_addGame->setObjectName(QStringLiteral("Zusatzspiel"));
    // The check box spans from the label column to the end of the fields: 110 + 212 - 16 = 306
    // pixels wide.
    m_addGame->setGeometry(LabelLeft, AddGameTop, FieldLeft + FieldWidth - LabelLeft, 18);
    m_printOnSave = new QCheckBox(QStringLiteral("&Bewertungsbogen beim Speichern drucken"), this);
    m_printOnSave->setObjectName(QStringLiteral("PrintOnSave"));
    for (QPushButton *b : {m_vereinBtn, m_rasseBtn})
        b->setToolTip(QStringLiteral("Liste aktualisieren"));
    m_categoryBtn->setToolTip(QStringLiteral("Kategorien verwalten (Einfg)"));
    // The combos handle keys themselves, so they are watched here for the F5 and Insert shortcuts
    // handled in eventFilter.
    for (QWidget *w : {static_cast<QWidget *>(m_verein), static_cast<QWidget *>(m_rasse),
                       static_cast<QWidget *>(m_category)})
        w->installEventFilter(this);
    // The controls SetLayout hides for a group; Verein and Kategorie are shared by both kinds and
    // are only moved.
    m_teamOnly = {vornameLabel, m_vorname, hundLabel,  m_hund,
                  rasseLabel,   m_rasse,   m_rasseBtn, m_addGame};

    auto *save = new QPushButton(QStringLiteral("&Speichern"), this);
    save->setObjectName(QStringLiteral("SaveBtn"));
    // Default button, so Enter in any field saves.
    save->setDefault(true);
    save->setGeometry(ButtonLeft, FrameTop + 6, ButtonWidth, 25);
    auto *close = new QPushButton(QStringLiteral("S&chliessen"), this);
    close->setObjectName(QStringLiteral("CloseBtn"));
    close->setAutoDefault(false);
    close->setGeometry(ButtonLeft, FrameTop + 37, ButtonWidth, 25);

    // The frame is drawn behind the controls, which are placed in window coordinates.
    m_frame->lower();
    // Chains the focus order pair by pair, so Tab runs through the fields in reading order; the
    // helper buttons take no focus and stay out of it.
    const QList<QWidget *> tabOrder{m_startNr,  m_name,    m_vorname,     m_verein, m_hund, m_rasse,
                                    m_category, m_addGame, m_printOnSave, save,     close};
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder.at(i - 1), tabOrder.at(i));

    connect(save, &QPushButton::clicked, this, [this] { SaveBtnClick(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    HelpWindow::bindTopic(this, 1004);
    connect(m_vereinBtn, &QPushButton::clicked, this, [this] { LoadClubList(); });
    connect(m_rasseBtn, &QPushButton::clicked, this, [this] { LoadBreedList(); });
    connect(m_categoryBtn, &QPushButton::clicked, this, [this] { CategoryBtnClick(); });

    // Setting the initial team layout also fixes the window size and places Verein and Kategorie
    // for the first time.
    SetLayout(QLatin1Char('T'));
    // Without an open database the pick lists stay empty until F5 or a reload button fills them.
    if (forms.competition->data().databaseOpen()) {
        LoadClubList();
        LoadBreedList();
    }
}

void TTeamForm::SetLayout(QChar kind)
{
    // Any kind other than 'G' is taken as 'T', so the editor only ever sees these two kinds.
    m_editor.kind = kind == QLatin1Char('G') ? QLatin1Char('G') : QLatin1Char('T');
    const bool team = m_editor.kind == QLatin1Char('T');
    const KindLayout &l = team ? TeamLayout : GroupLayout;
    setWindowTitle(QLatin1String(l.caption));
    m_frame->setTitle(QLatin1String(l.frameCaption));
    m_frame->setGeometry(FrameLeft, FrameTop, FrameWidth, l.frameHeight);
    // Fixed size per kind: 441 by 296 for a team, 441 by 199 for a group.
    setFixedSize(FormWidth, l.height);
    for (QWidget *w : std::as_const(m_teamOnly))
        w->setVisible(team);
    m_vereinLabel->move(LabelLeft, l.vereinTop);
    placeWithButton(m_verein, m_vereinBtn, l.vereinTop);
    m_categoryLabel->move(LabelLeft, l.categoryTop);
    placeWithButton(m_category, m_categoryBtn, l.categoryTop);
    // The print box sits below the frame in both layouts, 8 pixels inside its left edge.
    m_printOnSave->setGeometry(FrameLeft + 8, l.printTop, FrameWidth, 18);
}

// The dialog opens only when the record could be prepared; otherwise this returns Rejected without
// showing anything.
int TTeamForm::exec()
{
    if (!FormShow())
        return QDialog::Rejected;
    return QDialog::exec();
}

// Categories are re-read on every show so changes made elsewhere appear. Selecting 0 here is
// temporary, because showRecord then selects the record's own category.
bool TTeamForm::FormShow()
{
    bool prepared = false;
    // If guarded stops the lambda, prepared stays false and exec does not open the dialog.
    guarded(*m_forms.ui, [this, &prepared] {
        LoadCategories(0);
        prepared = PrepareRecord();
    });
    return prepared;
}

bool TTeamForm::PrepareRecord()
{
    // The caller's mode and TeamNr are copied before every preparation, so nothing from the last
    // exec carries over.
    m_editor.mode = mode;
    m_editor.TeamNr = TeamNr;
    if (!m_editor.PrepareRecord())
        return false;
    showPrepared();
    return true;
}

void TTeamForm::showPrepared()
{
    // A disabled print box is also unticked, so it never shows a tick that cannot apply; input
    // ignores it in that case anyway.
    if (!m_editor.printOnSaveEnabled())
        m_printOnSave->setChecked(false);
    m_printOnSave->setEnabled(m_editor.printOnSaveEnabled());
    m_addGame->setEnabled(m_editor.addGameEnabled());
    showRecord();
    // Focus goes to Name rather than StartNr, which the editor has already filled.
    m_name->setFocus();
}

void TTeamForm::showRecord()
{
    const TeamRow &r = m_editor.record();
    m_startNr->setText(QString::number(r.StartNr));
    m_name->setText(r.Name);
    m_vorname->setText(r.Vorname);
    m_verein->setEditText(r.Verein);
    m_hund->setText(r.Hund);
    m_rasse->setEditText(r.Rasse);
    // findData gives -1 when the record's category is not in the list, and that leaves the box
    // with no selection.
    m_category->setCurrentIndex(m_category->findData(r.KatNr));
    m_addGame->setChecked(r.Zusatzspiel);
}

void TTeamForm::LoadCategories(int katNr)
{
    // Rebuilds the list from the data library with the category number as item data, then selects
    // katNr. An unknown number selects nothing.
    m_category->clear();
    for (const CategoryRow &c : m_forms.competition->data().Categories())
        m_category->addItem(c.KatBez, c.KatNr);
    m_category->setCurrentIndex(m_category->findData(katNr));
}

// StartNr is passed on as the raw text typed. With no category selected, currentData is invalid
// and KatNr becomes 0.
TeamInput TTeamForm::input() const
{
    TeamInput in;
    in.StartNr = m_startNr->text();
    in.Name = m_name->text();
    in.Vorname = m_vorname->text();
    in.Verein = m_verein->currentText();
    in.Hund = m_hund->text();
    in.Rasse = m_rasse->currentText();
    in.KatNr = m_category->currentData().toInt();
    in.Zusatzspiel = m_addGame->isChecked();
    // The print wish counts only while the box is enabled.
    in.printOnSave = m_printOnSave->isEnabled() && m_printOnSave->isChecked();
    return in;
}

void TTeamForm::SaveBtnClick()
{
    TeamInput in = input();
    // Stays Refused when guarded stops Save, so the switch below then does nothing.
    TeamEditor::SaveResult result = TeamEditor::SaveResult::Refused;
    // An engine error keeps the record pending with everything typed.
    guarded(*m_forms.ui, [this, &in, &result] { result = m_editor.Save(in); });
    // Name is shown again from in after Save, so the field shows the text Save left in in, whether
    // or not the save went through.
    m_name->setText(in.Name);
    switch (result) {
    case TeamEditor::SaveResult::Refused:
        break;
    case TeamEditor::SaveResult::Entered:
        // The editor has begun the next record already.
        TeamNr = m_editor.TeamNr;
        showPrepared();
        break;
    case TeamEditor::SaveResult::Saved:
        TeamNr = m_editor.TeamNr;
        // accept makes exec return Accepted, and the caller can then read the saved TeamNr.
        accept();
        break;
    }
}

void TTeamForm::CategoryBtnClick()
{
    // The current category is remembered so it can be selected again once the list is rebuilt.
    const int katNr = m_category->currentData().toInt();
    // Category maintenance runs in the data form. The list here is reloaded afterwards because
    // categories may have changed there.
    m_forms.DataForm->KategorienItemClick();
    guarded(*m_forms.ui, [this, katNr] { LoadCategories(katNr); });
}

// read is the TeamEditor member that supplies the values, so both pick lists share this one
// routine.
void TTeamForm::loadPickList(QComboBox *box, QStringList (TeamEditor::*read)())
{
    // The text being typed stays; only the offered values change.
    const QString text = box->currentText();
    guarded(*m_forms.ui, [this, box, read] {
        BusyCursor busy(*m_forms.ui);
        const QStringList values = (m_editor.*read)();
        box->clear();
        box->addItems(values);
    });
    box->setEditText(text);
}

void TTeamForm::LoadClubList()
{
    loadPickList(m_verein, &TeamEditor::ClubList);
}

void TTeamForm::LoadBreedList()
{
    loadPickList(m_rasse, &TeamEditor::BreedList);
}

// Only unmodified F5 on a pick list and unmodified Insert on the category box are taken and
// consumed. Every other event goes to the base class.
bool TTeamForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() == Qt::NoModifier) {
            if (key->key() == Qt::Key_F5 && (watched == m_verein || watched == m_rasse)) {
                (watched == m_verein ? m_vereinBtn : m_rasseBtn)->click();
                return true;
            }
            if (key->key() == Qt::Key_Insert && watched == m_category) {
                m_categoryBtn->click();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
