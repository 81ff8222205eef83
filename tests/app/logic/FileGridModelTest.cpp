// The file grid's model (TZ=UTC): counts by the grid's height, labels by
// group, time lines, images by lock bits, colours (damaged over locked),
// the header, and the column widths of both forms.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "RecordingsFakes.h"
#include "app/logic/FileGridModel.h"
#include "app/logic/RecordingGroups.h"
#include "app/logic/StructUiSet.h"
#include "common/UiText.h"
#include "platform/Trace.h"

namespace {

// A grid height that fits `rows` rows with the header.
int HeightFor(int rows) { return 23 + (rows - 1) * 24; }

// The tests list files through List, which fills records and last together, and then build a model
// from the pair. A model belongs to the list it was built from, so a test that lists again builds
// a new one.
class FileGridModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The time lines are compared as literal text, so the zone must be fixed; tzset makes the
        // C library take up the changed TZ at once.
        setenv("TZ", "UTC", 1);
        tzset();
        SetUiLangId(1033);
    }
    // Records of the given files through the records pass.
    void List(const std::vector<ZTFileInfo>& files)
    {
        records.clear();
        RecordingGroups pass(records);
        for (const ZTFileInfo& f : files) pass.Add(f);
        // The models take the index of the last record, not a count: three files give 2, and an
        // empty list gives -1.
        last = pass.Count() - 1;
    }
    FileGridModel Vertical(int rows = 20, int width = 280) const
    {
        return FileGridModel(records, last, true, HeightFor(rows), width, kCompiledUiSet.m_colors);
    }
    velkor::TraceCapture quiet;
    std::vector<STRUCT_REC_FILE> records;
    int last = -1;
};

}  // namespace

TEST_F(FileGridModelTest, ThreeFilesInATwentyRowGrid)
{
    // Two groups, of two files and of one, starting a minute apart from 14:30: the labels restart
    // at 1 in the second group, while the times run on to 14:32.
    List(MakeGroups({2, 1}));
    const FileGridModel m = Vertical(20);
    EXPECT_EQ(m.Rows(), 20);
    EXPECT_EQ(m.Columns(), 2);
    EXPECT_EQ(m.FixedRows(), 1);
    EXPECT_EQ(m.FixedColumns(), 0);
    EXPECT_EQ(m.Cell(1, 0).text, "G1-1");
    EXPECT_EQ(m.Cell(2, 0).text, "G1-2");
    EXPECT_EQ(m.Cell(3, 0).text, "G2-1");
    EXPECT_EQ(m.Cell(1, 1).text, "        2017/03/05  14:30:00 ");
    EXPECT_EQ(m.Cell(3, 1).text, "        2017/03/05  14:32:00 ");
    // Three files and the header use rows 0 to 3 of 20, so rows 4 to 19 are filler and must answer
    // with blank cells although no record stands behind them.
    for (int row = 4; row < 20; ++row) {
        for (int column = 0; column < 2; ++column) {
            const FileGridCell c = m.Cell(row, column);
            EXPECT_EQ(c.text, "");
            EXPECT_EQ(c.image, -1);
            EXPECT_EQ(c.textColor, 0x000000u);
            EXPECT_EQ(c.bkColor, 0xFFFFFFu);
        }
    }
    // More files than fit: one row per file and the header.
    List(MakeGroups({30}));
    EXPECT_EQ(Vertical(20).Rows(), 31);
    // No source: the rows that fit.
    records.clear();
    last = -1;
    // HeightFor(22) is 23 + 21 * 24 = 527. VisibleRows leaves the header out and gives 21, while
    // Rows counts it and gives 22.
    EXPECT_EQ(Vertical(22).Rows(), 22);
    EXPECT_EQ(FileGridModel::VisibleRows(HeightFor(22)), 21);
}

TEST_F(FileGridModelTest, HeaderMarksImagesAndColours)
{
    std::vector<FileSpec> specs(6);
    // A different minute for each file lets the time text prove which file a row shows.
    for (int i = 0; i < 6; ++i) specs[static_cast<size_t>(i)].minute = 30 + i;
    // Bit 0x02 gives image 3, bit 0x08 image 4 and both together (0x0A) image 5. A damaged file
    // without a lock gets image 2; with lock 0x02 it keeps the lock's image 3 but takes the
    // damaged colour.
    specs[1].lock = 0x02;
    specs[2].lock = 0x08;
    specs[3].lock = 0x0A;
    specs[4].damaged = 1;
    specs[5].damaged = 1;
    specs[5].lock = 0x02;
    std::vector<ZTFileInfo> files;
    for (const FileSpec& s : specs) files.push_back(MakeFileInfo(s));
    List(files);
    const FileGridModel m = Vertical(20);

    EXPECT_EQ(m.Cell(0, 0).text, "ID");
    EXPECT_EQ(m.Cell(0, 1).text, "Date/Time");
    EXPECT_EQ(m.RowHeight(0), 21);
    EXPECT_EQ(m.RowHeight(1), 24);
    for (int column = 0; column < 2; ++column) {
        EXPECT_EQ(m.Cell(0, column).textColor, 0xFFFFFFu);
        EXPECT_EQ(m.Cell(0, column).bkColor, 0x808080u);
    }
    struct Row {
        int row;
        const char* time;
        int image;
        uint32_t bk;
    };
    // A row without an image starts its time with eight spaces, a row with one starts it with a
    // single space.
    const Row rows[] = {
        {1, "        2017/03/05  14:30:00 ", -1, 0xFFFFFF}, {2, " 2017/03/05  14:31:00 ", 3, 0xCCFFFF},
        {3, " 2017/03/05  14:32:00 ", 4, 0xCCFFFF},         {4, " 2017/03/05  14:33:00 ", 5, 0xCCFFFF},
        {5, " 2017/03/05  14:34:00 ", 2, 0xCCCCFF},         {6, " 2017/03/05  14:35:00 ", 3, 0xCCCCFF},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(m.Cell(r.row, 1).text, r.time) << r.row;
        EXPECT_EQ(m.Cell(r.row, 1).image, r.image) << r.row;
        EXPECT_EQ(m.Cell(r.row, 0).image, -1) << r.row;
        for (int column = 0; column < 2; ++column) {
            EXPECT_EQ(m.Cell(r.row, column).bkColor, r.bk) << r.row;
            EXPECT_EQ(m.Cell(r.row, column).textColor, 0x000000u) << r.row;
        }
    }
    // The groups: plain, three locked, two damaged.
    EXPECT_EQ(m.Cell(4, 0).text, "G2-3");
    // Different lock bits do not split a group, so files 2 to 4 are G2-1 to G2-3, whereas the two
    // damaged files get a group each.
    EXPECT_EQ(m.Cell(5, 0).text, "G3-1");
    EXPECT_EQ(m.Cell(6, 0).text, "G4-1");
}

TEST_F(FileGridModelTest, ColumnWidthsOfBothForms)
{
    List(MakeGroups({3}));
    struct Width {
        int layout, expected;
    };
    // The time column gets the layout width less 72: 280 gives 208 and 83 gives 11. At 82 the rest
    // would be 10, and from there down the column is 50 wide instead.
    for (const Width w : {Width{280, 208}, Width{400, 328}, Width{83, 11}, Width{82, 50}, Width{10, 50}}) {
        const FileGridModel m = Vertical(20, w.layout);
        EXPECT_EQ(m.ColumnWidth(0), 50);
        EXPECT_EQ(m.ColumnWidth(1), w.expected) << w.layout;
    }

    struct Horizontal {
        int files, width;
    };
    // The files share a width of 800, with at least 80 each: 4 files get 200, and 11 files would
    // get 72 and so get 80. With no files there is nothing to divide by, and the width is 80 too.
    for (const Horizontal h :
         {Horizontal{4, 200}, Horizontal{10, 80}, Horizontal{11, 80}, Horizontal{1, 800}, Horizontal{0, 80}}) {
        if (h.files == 0) {
            records.clear();
            last = -1;
        } else {
            List(MakeGroups({h.files}));
        }
        const FileGridModel m(records, last, false, HeightFor(20), 280, kCompiledUiSet.m_colors);
        EXPECT_EQ(m.Rows(), 2);
        EXPECT_EQ(m.FixedColumns(), 1);
        EXPECT_EQ(m.ColumnWidth(0), 44);
        EXPECT_EQ(m.ColumnWidth(1), h.width) << h.files;
        EXPECT_EQ(m.FileColumnWidth(), h.width) << h.files;
    }

    // The horizontal form's texts and colours.
    std::vector<ZTFileInfo> files = MakeGroups({1, 1});
    // The lock is set before List because the records pass reads it while it builds the records.
    files[1].lockFlags = 0x02;
    List(files);
    const FileGridModel m(records, last, false, HeightFor(20), 280, kCompiledUiSet.m_colors);
    EXPECT_EQ(m.Cell(0, 0).text, "ID");
    EXPECT_EQ(m.Cell(1, 0).text, "");
    // Here each file is a column: the label and date stand in the header row and the time in the
    // row below.
    EXPECT_EQ(m.Cell(0, 1).text, "G1-1  2017/03/05");
    EXPECT_EQ(m.Cell(1, 1).text, " 14:30:00 ");
    EXPECT_EQ(m.Cell(0, 2).bkColor, 0x808080u);
    EXPECT_EQ(m.Cell(0, 2).textColor, 0xFFFFFFu);
    EXPECT_EQ(m.Cell(1, 1).textColor, 0x808080u);
    EXPECT_EQ(m.Cell(1, 2).bkColor, 0xCCFFFFu);
    // In this form a lock shows by the background colour alone, without an image.
    EXPECT_EQ(m.Cell(1, 2).image, -1);
}
