// Two pallets run through the simulated line and the database component alone: the codes
// the scanner reads go onto a stack list, the machine's reports mark them done, and each
// pallet change hands the list to the database, which numbers the pallets consecutively.
#include "BarcodeCodec.h"
#include "CPrintList.h"
#include "DatabaseFixture.h"
#include "FixedText.h"
#include "LineSimulator.h"
#include "SimApci.h"
#include "SimRelais.h"
#include "SimScanner.h"
#include "SimSimatic.h"

#include <QCoreApplication>

namespace {

// Runs once for each backend in TESSANO_BACKENDS, with the database set-up and fake timers that
// DatabaseFixture provides.
class LinePallets : public DatabaseFixture {};

TEST_P(LinePallets, TwoPalletsAreStoredWithConsecutiveNumbers)
{
    createDatabase(true);
    CDB_OBJs db;
    db.Bind(make());
    ASSERT_EQ(connect(db), 0);

    ProductionRecord job;
    job.jobNumber = fixture::kJob;
    // Only the low 16 bits of ReadJob's result are checked to see that the job was found.
    ASSERT_NE(db.ReadJob(job) & 0xffff, 0);

    SimScanner scanner;
    SimRelais relais;
    SimApci apci(timers);
    SimSimatic plc;
    scanner.OpenScanner(1, 3);
    relais.Start();

    CPrintList list;
    std::vector<int32_t> palletNumbers;
    std::vector<int> packagesPerPallet;
    // Each read code is decoded, and codes that fail to decode or carry job 0 are skipped. While
    // the list has no job number, the package copies article number, text and plates per package
    // from the job. Each accepted package must add as one entry.
    QObject::connect(&scanner, &ScannerComponent::BarcodeRead, [&](const QString& text, int16_t) {
        BarcodeFields package{};
        const QByteArray code = text.toLatin1();
        if (String2Struct(code.constData(), package) != BarcodeOk || package.jobNumber == 0)
            return;
        fixedtext::set(package.codeText, code.toStdString());
        package.packageCount = 1;
        db.ReadBatch(package);
        if (list.jobNumber == 0) {
            fixedtext::set(list.articleNumber, fixedtext::view(job.articleNumber));
            fixedtext::set(list.articleText, fixedtext::view(job.articleText));
            list.platesPerPackage = job.platesPerPackage;
        }
        EXPECT_EQ(list.Add(package, 0, 0), 1);
    });
    // Each channel change reported by the I/O board marks the next open package on the list as
    // done.
    QObject::connect(&apci, &ApciComponent::ChannelChanged, [&](int16_t, int16_t) { list.MarkNextDone(0); });
    // At a pallet change the list is merged, counted, stored and emptied. Storing assigns the
    // pallet number kept for the checks below. The ASSERT ends only this lambda, not the test.
    QObject::connect(&plc, &SimaticComponent::PalletChange, [&] {
        list.MergeDuplicates();
        packagesPerPallet.push_back(list.CountPackages(false));
        ASSERT_EQ(db.StorePrintList(list) & 0xffff, 0);
        palletNumbers.push_back(list.palletCode);
        list.Reset();
    });

    // A fixed seed and no misreads make the run repeatable.
    LineSimulatorOptions options;
    options.paceMs = 100;
    options.misreadRate = 0;  // bridging misreads is the station's business, not the line's
    options.seed = 7;
    options.pallets = 2;
    LineSimulator line({&scanner, &relais, &apci, &plc}, timers, {{fixture::kJob, 7, 6}}, options);
    ASSERT_TRUE(line.start());
    // Each step advances the fake clock by one pace and lets queued signals run; 1000 steps bound
    // the run to 100 simulated seconds.
    for (int i = 0; i < 1000 && line.isActive(); ++i) {
        timers.advance(options.paceMs);
        QCoreApplication::processEvents();
    }
    ASSERT_FALSE(line.isActive());

    ASSERT_EQ(palletNumbers.size(), 2u);
    EXPECT_GT(palletNumbers[0], 0);
    EXPECT_EQ(palletNumbers[1], palletNumbers[0] + 1);

    // The admin connection reads back what was stored, one pair of pallet number and package count
    // per pallet, in the order of the numbers taken at each pallet change, and all for the
    // fixture's job.
    std::vector<std::pair<int32_t, int>> stored;
    ASSERT_TRUE(admin->ReadPallets([&](const CPrintList& pallet, const QString&) {
        stored.emplace_back(pallet.palletCode, pallet.CountPackages(false));
        EXPECT_EQ(pallet.jobNumber, uint32_t(fixture::kJob));
    }));
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0], std::make_pair(palletNumbers[0], packagesPerPallet[0]));
    EXPECT_EQ(stored[1], std::make_pair(palletNumbers[1], packagesPerPallet[1]));
    EXPECT_GE(packagesPerPallet[0], 6);
    EXPECT_GE(packagesPerPallet[1], 5);
}

INSTANTIATE_TEST_SUITE_P(Backends, LinePallets, TESSANO_BACKENDS);

} // namespace
