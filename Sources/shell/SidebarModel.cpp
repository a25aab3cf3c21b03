/*
 * Feeds the sidebar from one fixed table. A rebuild copies the rows that the chosen level admits
 * into m_entries, and reads and clicks index that copy, so a row number holds only until the level
 * changes. The active mark is not stored: it is worked out from the core's current screen on each
 * read. A click changes only the application state, and the marks catch up through the core's
 * screenChanged signal.
 */
#include "shell/SidebarModel.h"

using Screen = InstallerViewModel::Screen;

const QList<SidebarModel::Entry> &SidebarModel::table()
{
    // Rows of one section must stay adjacent, since data() starts a section wherever the name
    // differs from the row before. ScreenTour builds item names from the titles, so two rows with
    // the same title would be one to it.
    static const QList<Entry> entries = {
        {QStringLiteral("Start"), QStringLiteral("Home"), QStringLiteral("house"), Screen::Home, false},
        {QStringLiteral("Start"), QStringLiteral("Install"), QStringLiteral("plus.circle"), Screen::Options, false},
        {QStringLiteral("Start"), QStringLiteral("Updates"), QStringLiteral("arrow.clockwise"), Screen::Updates, false},
        {QStringLiteral("Work"), QStringLiteral("OpenClaw Chat"), QStringLiteral("message.badge.waveform"), Screen::Chat, false},
        {QStringLiteral("Work"), QStringLiteral("Routed Chat · BETA"), QStringLiteral("point.3.connected.trianglepath.dotted"),
         Screen::RoutedChat, false},
        {QStringLiteral("Work"), QStringLiteral("Goals"), QStringLiteral("target"), Screen::Goals, false},
        {QStringLiteral("Work"), QStringLiteral("Developer"), QStringLiteral("curlybraces.square"), Screen::Developer, false},
        {QStringLiteral("Configure"), QStringLiteral("Models"), QStringLiteral("cpu"), Screen::Models, false},
        {QStringLiteral("Configure"), QStringLiteral("Channels"), QStringLiteral("bubble.left.and.bubble.right"),
         Screen::ChannelSetup, false},
        {QStringLiteral("Configure"), QStringLiteral("Skills"), QStringLiteral("wand.and.stars"), Screen::Skills, true},
        {QStringLiteral("Configure"), QStringLiteral("Agents"), QStringLiteral("person.2.wave.2"), Screen::Agents, true},
        {QStringLiteral("Automate"), QStringLiteral("Cron Jobs"), QStringLiteral("calendar.badge.clock"), Screen::CronJobs, false},
        {QStringLiteral("Automate"), QStringLiteral("Quillmere Board"), QStringLiteral("rectangle.3.group"), Screen::Kanban, false},
        {QStringLiteral("Advanced"), QStringLiteral("Control Center"), QStringLiteral("slider.horizontal.3"),
         Screen::CommandCenter, true},
        {QStringLiteral("Support"), QStringLiteral("Help"), QStringLiteral("cross.case"), Screen::HealthCenter, false},
        {QStringLiteral("Support"), QStringLiteral("Uninstall"), QStringLiteral("trash"), Screen::UninstallCenter, false},
    };
    return entries;
}

SidebarModel::SidebarModel(QObject *parent)
    : QAbstractListModel(parent)
{
    rebuild();
}

void SidebarModel::setState(InstallerViewModel *state)
{
    if (!m_state.relink(state))
        return;
    if (m_state) {
        connect(m_state->core(), &ApplicationCore::screenChanged, this, &SidebarModel::refreshMarks);
        connect(m_state->core(), &ApplicationCore::openclawInstalledVersionChanged, this, &SidebarModel::versionChanged);
    }
    // Marks and version label are both read through the state, so they are announced again even
    // when the new state is null.
    refreshMarks();
    emit stateChanged();
    emit versionChanged();
}

void SidebarModel::setAdvanced(bool advanced)
{
    if (advanced == m_advanced)
        return;
    m_advanced = advanced;
    // The rows are replaced before the signal, so a handler of advancedChanged already sees the
    // new level's list.
    rebuild();
    emit advancedChanged();
}

void SidebarModel::rebuild()
{
    // The rows Advanced adds fall between others, such as Skills right after Channels, so the list
    // is announced as replaced whole. m_entries may change only between the begin and end calls.
    beginResetModel();
    m_entries.clear();
    for (const Entry &entry : table()) {
        if (m_advanced || !entry.advancedOnly)
            m_entries.append(entry);
    }
    endResetModel();
}

void SidebarModel::refreshMarks()
{
    // A screen change can touch two rows, the one losing the mark and the one gaining it, so the
    // full range is announced, for ActiveRole alone.
    if (!m_entries.isEmpty())
        emit dataChanged(index(0), index(int(m_entries.size()) - 1), {ActiveRole});
}

int SidebarModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant SidebarModel::data(const QModelIndex &index, int role) const
{
    // Also rejects a row past the end, which the at() below relies on.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Entry &entry = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return entry.title;
    case IconRole:
        return entry.icon;
    case SectionRole:
        return entry.section;
    case StartsSectionRole:
        // Compares with the filtered neighbour: Cron Jobs starts "Automate" whether Channels or
        // Agents stands above it.
        return index.row() == 0 || m_entries.at(index.row() - 1).section != entry.section;
    case ActiveRole:
        return m_state && marks(entry.screen, m_state->core()->screen());
    default:
        return {};
    }
}

QHash<int, QByteArray> SidebarModel::roleNames() const
{
    // These replace the base class's names, so QML reads "title"; DisplayRole is still answered
    // but has no name here.
    return {{TitleRole, "title"}, {IconRole, "icon"}, {SectionRole, "section"},
            {StartsSectionRole, "startsSection"}, {ActiveRole, "active"}};
}

bool SidebarModel::marks(Screen target, Screen current)
{
    // The install flow's three screens all belong to "Install".
    if (target == Screen::Options)
        return current == Screen::Options || current == Screen::Install || current == Screen::Ready;
    // A screen without an entry, such as Onboarding, leaves the whole list unmarked.
    return target == current;
}

QString SidebarModel::versionLabel(const QString &installedVersion)
{
    const QString version = installedVersion.trimmed();
    if (version.isEmpty() || version == QLatin1String("Checking..."))
        return QStringLiteral("Checking...");
    if (version == QLatin1String("Not installed") || version.startsWith(QLatin1Char('v')))
        return version;
    // "1.2.3" becomes "v1.2.3", while "v1.2.3" has already returned above and gets no second
    // prefix.
    return QLatin1Char('v') + version;
}

QString SidebarModel::versionLabel() const
{
    // Without a state the empty text comes out as "Checking...".
    return versionLabel(m_state ? m_state->core()->openclawInstalledVersion() : QString());
}

bool SidebarModel::versionMissing() const
{
    return m_state && m_state->core()->openclawInstalledVersion() == QLatin1String("Not installed");
}

void SidebarModel::activate(int row)
{
    // The bound is that of the filtered list: row 9 is Cron Jobs in Essentials but Skills in
    // Advanced.
    if (!m_state || row < 0 || row >= m_entries.size())
        return;
    const Screen target = m_entries.at(row).screen;
    // "Install" starts a full installation afresh: its mode, its step states and the look for an
    // OpenClaw already there, and then the options screen.
    if (target == Screen::Options) {
        m_state->chooseMode(InstallerViewModel::InstallMode::FullInstall);
        return;
    }
    m_state->core()->setScreen(target);
}
