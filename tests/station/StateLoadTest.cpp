// State files that do not load, at start and on Ctrl+O, and a reload that must not count
// the same packages twice.
#include "ScenarioFixture.h"

namespace {

// A valid state file of three packages (two printed), then changed by `damage`.
QByteArray stateFile(const std::function<void(std::string&)>& damage)
{
    CPrintList list;
    list.jobNumber = scenario::kJob;
    fixedtext::set(list.articleText, "Thermoplatte 1030");
    for (int i = 0; i < 3; ++i) {
        BarcodeFields f;
        f.jobNumber = scenario::kJob;
        f.day = 17;
        f.month = 5;
        f.year = 24;
        f.quarterHour = 30;
        f.machineNo = scenario::kMachine;
        f.packageCount = 1;
        f.done = i < 2 ? 1 : 0;
        f.sequenceNo = i + 1;
        toFixed(f.codeText, scenario::code(30));
        toFixed(f.batch, QString::fromLatin1(scenario::kStoredBatch));
        list.entries.push_back(f);
    }
    std::string bytes = CTessanoDoc::Encode(list);
    damage(bytes);
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Offset of the entry count inside the file: version line, header, version, pallet code.
constexpr std::size_t kCountAt = 22 + 1 + 22 + 4 + 4;

struct DamageCase {
    const char* name;
    void (*damage)(std::string&);
};

void setCount(std::string& b, uint32_t n)
{
    for (int i = 0; i < 4; ++i)
        b[kCountAt + static_cast<std::size_t>(i)] = static_cast<char>((n >> (8 * i)) & 0xFF);
}

const DamageCase kDamages[] = {
    {"Empty", [](std::string& b) { b.clear(); }},
    {"VersionLineOnly", [](std::string& b) { b.resize(22); }},
    {"CutInTheEntries", [](std::string& b) { b.resize(b.size() - 60); }},
    {"CutInTheHeader", [](std::string& b) { b.resize(30); }},
    {"ForeignHeader", [](std::string& b) { b[30] = 'X'; }},
    {"OlderVersion", [](std::string& b) { b[22 + 1 + 22 + 3] = 2; }},
    {"HugeCount", [](std::string& b) { setCount(b, 0x7FFFFFFF); }},
    {"NegativeCount", [](std::string& b) { setCount(b, 0xFFFFFFFF); }},
    {"LoweredCount", [](std::string& b) { setCount(b, 2); }},
    {"BytesAfterTheList", [](std::string& b) { b += "x"; }},
    {"Garbage", [](std::string& b) { b = std::string(4096, '\xA5'); }},
    {"GarbageAfterTheVersionLine", [](std::string& b) { b = b.substr(0, 22) + std::string(4096, '\x17'); }},
};

class DamagedStateFile : public ScenarioTest, public ::testing::WithParamInterface<DamageCase> {};

} // namespace

TEST_F(ScenarioTest, IntactStateFileComesBack)
{
    QFile f(statePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(stateFile([](std::string&) {}));
    f.close();
    Station& st = run();
    EXPECT_EQ(st.queue().rowCount(), 1);
    EXPECT_EQ(st.state().printedCount, 2);
}

TEST_P(DamagedStateFile, StartsWithAnEmptyQueueAndGoesOn)
{
    QFile f(statePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(stateFile(GetParam().damage));
    f.close();

    const QByteArray damaged = fileBytes(statePath());

    Station& st = run();
    EXPECT_EQ(st.queue().rowCount(), 0);
    EXPECT_EQ(st.state().printedCount, 0);
    EXPECT_EQ(st.state().intakeList->jobNumber, 0u);
    // The file is kept aside, byte for byte, under a name with the time, and the operator
    // is told where: the next save must not be the end of whatever it still holds.
    const QString aside = statePath() + QStringLiteral(".defekt-20240305-140309");
    EXPECT_EQ(fileBytes(aside), damaged);
    EXPECT_EQ(st.documentMessages,
              QStringList{QStringLiteral("Die Datei %1 ist beschädigt und konnte nicht gelesen werden.\n"
                                         "Sie wurde als %2 aufbewahrt.")
                              .arg(statePath(), aside)});

    // The first package starts a job and a sound state file.
    ASSERT_TRUE(st.scanner().present(scenario::code(30)));
    EXPECT_EQ(st.queue().rowCount(), 1);
    EXPECT_EQ(fileList(statePath()).entries.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedStateFile, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScenarioTest, ReloadKeepsTheRunningStackWhenTheFileIsDamaged)
{
    Station& st = run();
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(st.scanner().present(scenario::code(30)));

    // Someone else's file in the way: the running stack stays.
    const QByteArray good = fileBytes(statePath());
    QFile f(statePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(good.left(good.size() - 50));
    f.close();
    st.view->ExecuteCommand(CommandId::LoadState);
    ASSERT_EQ(st.documentMessages.size(), 1);
    EXPECT_TRUE(st.documentMessages.first().startsWith(QStringLiteral("Die Datei %1 ist beschädigt").arg(statePath())));
    EXPECT_EQ(st.queue().rowCount(), 2);
    EXPECT_EQ(st.state().intakeList->entries.size(), 2u);

    // A file of an empty stack holds nothing to take over.
    CPrintList empty;
    const std::string emptyFile = CTessanoDoc::Encode(empty);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(emptyFile.data(), static_cast<qint64>(emptyFile.size()));
    f.close();
    st.view->ExecuteCommand(CommandId::LoadState);
    EXPECT_EQ(st.queue().rowCount(), 2);
    EXPECT_EQ(st.state().intakeList->entries.size(), 2u);
    EXPECT_EQ(st.state().intakeList->stackIndex, 0);
}

TEST_F(ScenarioTest, ReloadRebuildsTheQueueOnce)
{
    Station& st = run();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(st.scanner().present(scenario::code(30)));
    st.view->ExecuteCommand(CommandId::PackageDone);
    for (int round = 0; round < 2; ++round) {
        st.view->ExecuteCommand(CommandId::LoadState);
        EXPECT_EQ(st.queue().rowCount(), 2);
        EXPECT_EQ(st.state().printedCount, 1);
        EXPECT_EQ(st.state().intakeList->entries.size(), 3u);
    }
    // The list goes on with its sequence numbers.
    ASSERT_TRUE(st.scanner().present(scenario::code(30)));
    EXPECT_EQ(st.queue().sequenceAt(2), 4);
}
