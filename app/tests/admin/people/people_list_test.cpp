#include "ui/admin/people/people_list.h"

#include "core/platform/http/http_client.h"
#include "model/people_demo.h"
#include "support/answers.h"
#include "support/people_fixture.h"
#include "ui/admin/components/page_number_bar.h"
#include "ui/admin/people/people_table.h"
#include "ui/shared/components/delete_dialog/delete_dialog.h"
#include "ui/shared/components/simple_popup_menu/simple_popup_menu.h"
#include "ui/shared/components/style/theme.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace ovk::admin {
namespace {

// What differs between the two lists, for tests that run on both.
struct Side {
  const char* name;
  QString location;
  std::string listPath;    // with the demo school's id
  std::string personPath;  // status and delete: + "status/" or "delete/"
  int demoRows;
  QString deleteMessage;
  QString deleteUnknown;
};

const Side kSides[] = {
    {"students", QStringLiteral("/students"), "/api/students/quick-list/1/", "/api/students/", 15,
     QStringLiteral("The student was successfully deleted."), PeopleSide::forStudents().deleteUnknown},
    {"teachers", QStringLiteral("/teachers"), "/api/school/teachers/1/", "/api/teachers/", 6,
     QStringLiteral("The teacher was successfully deleted."), PeopleSide::forTeachers().deleteUnknown},
};

class PeopleListTest : public test::PeopleTest {
 protected:
  PeopleList* openLoaded(const Side& side) {
    auto* list = open<PeopleList>(side.location);
    if (list) {
      EXPECT_TRUE(test::spinUntil([&] { return !list->pages().loading() && list->table()->rowCount() > 0; }));
    }
    return list;
  }
  static QModelIndex at(PeopleList* list, int row, int column) {
    return list->table()->model()->index(row, column);
  }
  static QString cell(PeopleList* list, int row, int column) {
    return at(list, row, column).data().toString();
  }
  // A row's switch as it is drawn: on, and whether it takes a press.
  struct Switch {
    bool on;
    bool enabled;
  };
  static Switch statusOf(PeopleList* list, int row) {
    const QModelIndex index = at(list, row, list->table()->peopleModel()->statusColumn());
    return {index.data(PeopleTableModel::StatusRole).toBool(),
            index.data(PeopleTableModel::StatusEnabledRole).toBool()};
  }
  // Clicks as a user would, on what is drawn there once the row is in view.
  static void clickStatus(PeopleList* list, int row) {
    list->table()->scrollTo(at(list, row, 0));
    QTest::mouseClick(list->table()->viewport(), Qt::LeftButton, {}, list->table()->switchRect(row).center());
  }
  static void clickDelete(PeopleList* list, int row) {
    list->table()->scrollTo(at(list, row, 0));
    QTest::mouseClick(list->table()->viewport(), Qt::LeftButton, {}, list->table()->deleteRect(row).center());
  }
  // The demo school with `count` students, from a roll made once per program.
  void holdStudents(int count) {
    static const std::vector<dev::DemoSchoolStudent> roll = dev::generatedStudents(1, 1000, 10020);
    std::lock_guard lock(server.modelMutex());
    dev::holdStudents(server.model(), 1,
                      std::vector<dev::DemoSchoolStudent>(roll.begin(), roll.begin() + count));
  }
  // Whether `r`, in the coordinates of `w`, shows whole in a window of `size`.
  static bool inView(QWidget* w, const QRect& r, QSize size) {
    return w->isVisible() &&
           QRect(QPoint(0, 0), size).contains(r.translated(w->mapTo(w->window(), QPoint())));
  }
  static bool inView(QWidget* w, QSize size) { return inView(w, w->rect(), size); }
  int requestsTo(const std::string& method, const std::string& path) const {
    int n = 0;
    for (const auto& r : server.requests()) n += r.method == method && r.path == path;
    return n;
  }
};

TEST_F(PeopleListTest, LoadsAndRenders) {
  signInAdmin();
  start();
  for (const Side& side : kSides) {
    SCOPED_TRACE(side.name);
    PeopleList* list = openLoaded(side);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->table()->rowCount(), side.demoRows);
    EXPECT_EQ(list->pageBar()->isVisible(), side.demoRows == 15);  // 20 students, 6 teachers
    // The whole page shows in the table at 1280x800: its last row lies in the
    // view, none kept under the table's own scroll bar (the page scrolls instead).
    EXPECT_TRUE(test::spinUntil([&] {
      return list->table()->viewport()->rect().contains(list->table()->visualRect(
          at(list, side.demoRows - 1, list->table()->peopleModel()->deleteColumn())));
    })) << "once the page is laid out";
    struct Case {
      const char* what;
      const char* body;
      int rows;
      bool bar;
    } cases[] = {
        {"an empty school", R"({"data":[],"meta":{"current_page":1,"last_page":1,"total":0}})", 0, false},
        {"a record without a user, last_page 1",
         R"({"data":[{"id":7,"status":true},{"id":8,"no":"A-8","user":{"first_name":"Zoë"}}],"meta":{"current_page":1,"last_page":1}})",
         2, false},
        {"no last_page", R"({"data":[{"id":7}],"meta":{"current_page":1}})", 1, false},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      server.script("GET", side.listPath, dev::Reply::json(200, c.body), 1);
      ASSERT_TRUE(test::await(list->getData(1)));
      EXPECT_EQ(list->table()->rowCount(), c.rows);
      EXPECT_EQ(list->pageBar()->isVisible(), c.bar);
      EXPECT_TRUE(list->refreshButton()->isVisible());
      EXPECT_TRUE(list->table()->horizontalHeader()->isVisible());
    }
    // The last case has one record without a user: empty names, a switch that is off.
    EXPECT_EQ(cell(list, 0, 0), QString());
    EXPECT_EQ(cell(list, 0, 1), QString());
    EXPECT_FALSE(statusOf(list, 0).on);
  }
}

TEST_F(PeopleListTest, ARefusedSwitchFlipsBackAndIsInertMeanwhile) {
  signInAdmin();
  start();
  for (const Side& side : kSides) {
    SCOPED_TRACE(side.name);
    PeopleList* list = openLoaded(side);
    ASSERT_TRUE(list);
    const bool was = statusOf(list, 0).on;
    const QString id = list->pages().rows()[0].id;
    server.script("PATCH", side.personPath + "status/:id", test::heldAnswer(R"({"message":"No"})", 500), 1);
    server.clearRequests();
    clickStatus(list, 0);
    EXPECT_EQ(statusOf(list, 0).on, !was);    // shown at once
    EXPECT_FALSE(statusOf(list, 0).enabled);  // no second request while it runs
    clickStatus(list, 0);
    EXPECT_FALSE(list->pages().setStatus(id, was));
    ASSERT_TRUE(test::releaseHeld(server));
    ASSERT_TRUE(test::spinUntil([&] { return !list->pages().statusBusy(id); }));
    EXPECT_TRUE(statusOf(list, 0).enabled);
    EXPECT_EQ(statusOf(list, 0).on, was);
    EXPECT_EQ(snackMessage(list), QStringLiteral("Something went wrong, please try again later."));
    int patches = 0;
    for (const auto& r : server.requests()) patches += r.method == "PATCH";
    EXPECT_EQ(patches, 1);
    // A record without an id sends nothing.
    EXPECT_FALSE(list->pages().setStatus(QString(), true));
  }
}

TEST_F(PeopleListTest, DeleteTitleAndOutcomes) {
  signInAdmin();
  start();
  for (const Side& side : kSides) {
    SCOPED_TRACE(side.name);
    PeopleList* list = openLoaded(side);
    ASSERT_TRUE(list);
    server.script(
        "GET", side.listPath,
        dev::Reply::json(200, R"({"data":[{"id":1,"user":{"first_name":"gRACE <b>x</b>"}},{"id":2,"user":{}}],
                                           "meta":{"current_page":1,"last_page":1}})"),
        1);
    ASSERT_TRUE(test::await(list->getData(1)));
    // A cell's tool tip shows the name as written, never as markup.
    const QString tip = at(list, 0, 0).data(Qt::ToolTipRole).toString();
    QTextDocument shownTip;
    if (Qt::mightBeRichText(tip)) {
      shownTip.setHtml(tip);
    } else {
      shownTip.setPlainText(tip);
    }
    EXPECT_EQ(shownTip.toPlainText(), QStringLiteral("gRACE <b>x</b>"));
    struct Case {
      int row;
      const char* title;
      dev::Reply reply;
      int rowsAfter;
    } cases[] = {
        {1, "Delete ", dev::Reply::json(500, R"({"message":"No"})"), 2},
        {0, "Delete Grace <b>x</b>", dev::Reply::json(200, R"({"message":"Deleted."})"), 1},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.title);
      server.script("DELETE", side.personPath + "delete/:id", c.reply, 1);
      clickDelete(list, c.row);
      auto* confirm = dialog<DeleteDialog>(QStringLiteral("people-delete-dialog"));
      ASSERT_TRUE(confirm);
      EXPECT_EQ(confirm->windowTitle(), QLatin1String(c.title));
      // A name from the server shows as written, never as markup.
      for (QLabel* label : confirm->findChildren<QLabel*>())
        if (label->text() == QLatin1String(c.title)) {
          EXPECT_EQ(label->textFormat(), Qt::PlainText);
        }
      QTest::mouseClick(confirm->deleteButton(), Qt::LeftButton);
      ASSERT_TRUE(test::spinUntil(
          [&] { return list->table()->rowCount() == c.rowsAfter && SnackBar::of(list)->current(); }));
      EXPECT_EQ(snackMessage(list), c.rowsAfter == 1
                                        ? side.deleteMessage
                                        : QStringLiteral("Something went wrong, please try again later."));
      SnackBar::hideCurrent(list);
    }
  }
}

TEST_F(PeopleListTest, PageThreeChosenAndAFailedPageThree) {
  signInAdmin();
  start();
  for (const Side& side : kSides) {
    SCOPED_TRACE(side.name);
    PeopleList* list = openLoaded(side);
    ASSERT_TRUE(list);
    const std::string fivePages =
        R"({"data":[{"id":1}],"meta":{"current_page":%d,"last_page":5,"per_page":15,"total":70}})";
    auto pageReply = [&](int p) {
      std::string body = fivePages;
      body.replace(body.find("%d"), 2, std::to_string(p));
      return dev::Reply::json(200, body);
    };
    server.script("GET", side.listPath, pageReply(1), 1);
    ASSERT_TRUE(test::await(list->getData(1)));
    ASSERT_TRUE(list->pageBar()->isVisible());
    ASSERT_TRUE(list->pageBar()->pageButton(3));
    // A failed page 3 keeps page 1 marked.
    server.script("GET", side.listPath, dev::Reply::json(500, "{}"), 1);
    QTest::mouseClick(list->pageBar()->pageButton(3), Qt::LeftButton);
    ASSERT_TRUE(test::spinUntil([&] { return SnackBar::of(list)->current() && !list->pages().loading(); }));
    test::spinUntil([&] { return list->pageBar()->pageButton(1) != nullptr; });
    EXPECT_EQ(list->pages().page(), 1);
    EXPECT_EQ(list->pageBar()->current(), 1);
    server.script("GET", side.listPath, pageReply(3), 1);
    server.clearRequests();
    QTest::mouseClick(list->pageBar()->pageButton(3), Qt::LeftButton);
    ASSERT_TRUE(test::spinUntil([&] { return list->pageBar()->current() == 3 && !list->pages().loading(); }));
    ASSERT_TRUE(server.lastRequest(side.listPath));
    EXPECT_EQ(server.lastRequest(side.listPath)->query, "itemsPerPage=15&currentPage=3");
  }
}

// The page's controls look as they act and stay in view: an arrow of the
// page bar that would only load the page shown again looks inert and sends
// nothing, a message at 900x700 keeps off the page bar wherever it scrolls
// to, and the add menu's icons stand in from its edge.
TEST_F(PeopleListTest, ItsControlsLookAsTheyActAndStayInView) {
  signInAdmin();
  start();
  const Side& side = kSides[0];
  PeopleList* list = openLoaded(side);
  ASSERT_TRUE(list);
  PageNumberBar* bar = list->pageBar();
  const auto inert = [](QPushButton* arrow) {
    const auto* faded = qobject_cast<QGraphicsOpacityEffect*>(arrow->graphicsEffect());
    return !arrow->isEnabled() && faded && faded->opacity() == theme::kInertOpacity;
  };
  const auto threePages = [&](int page) {
    return dev::Reply::json(200, R"({"data":[{"id":1}],"meta":{"current_page":)" + std::to_string(page) +
                                     R"(,"last_page":3,"per_page":15,"total":40}})");
  };
  struct Arrows {
    int page;
    bool previousInert, nextInert;
  };
  const std::function<void()> rows[] = {
      [&] {
        SCOPED_TRACE("the page bar's arrows on the first, a middle and the last page");
        for (const Arrows c : {Arrows{1, true, false}, Arrows{2, false, false}, Arrows{3, false, true}}) {
          SCOPED_TRACE(c.page);
          server.script("GET", side.listPath, threePages(c.page), 1);
          ASSERT_TRUE(test::await(list->getData(c.page)));
          EXPECT_EQ(inert(bar->previousButton()), c.previousInert);
          EXPECT_EQ(inert(bar->nextButton()), c.nextInert);
          // An inert arrow asks for nothing.
          server.clearRequests();
          for (QPushButton* arrow : {bar->previousButton(), bar->nextButton()})
            if (!arrow->isEnabled()) QTest::mouseClick(arrow, Qt::LeftButton);
          test::settlePosted();
          EXPECT_EQ(requestsTo("GET", side.listPath), 0);
        }
      },
      [&] {
        SCOPED_TRACE("a message at 900x700 keeps off the page bar");
        app->resize(900, 700);
        ASSERT_TRUE(test::await(list->getData(1)));
        auto* scroll = list->findChild<QScrollArea*>(QStringLiteral("people-scroll"));
        ASSERT_TRUE(scroll);
        SnackBar::show(list, kSuccessTitle, side.deleteMessage, CustomSnackBarType::success(),
                       std::chrono::seconds(20));
        const auto barRect = [&] { return QRect(bar->mapTo(app.get(), QPoint(0, 0)), bar->size()); };
        const QRect window(QPoint(0, 0), app->size());
        // To the page's end, where the bar shows, back to its top and to its end again.
        for (const bool atEnd : {true, false, true}) {
          SCOPED_TRACE(atEnd ? "at the end" : "at the top");
          test::settlePosted();
          QScrollBar* scrollBar = scroll->verticalScrollBar();
          scrollBar->setValue(atEnd ? scrollBar->maximum() : 0);
          test::settlePosted();
          if (!atEnd && !window.contains(barRect())) continue;  // scrolled out of view
          ASSERT_TRUE(window.contains(barRect()));
          EXPECT_FALSE(SnackBar::of(list)->geometry().intersects(barRect()));
        }
        SnackBar::hideCurrent(list);
      },
      [&] {
        SCOPED_TRACE("the add menu's icons stand in from its left edge");
        std::unique_ptr<QMenu> menu(list->addMenu()->buildMenu());
        menu->popup(QPoint(100, 100));
        test::settlePosted();
        const QImage drawn = menu->grab().toImage();
        const QRect item = menu->actionGeometry(menu->actions().front());
        // The first light pixel of the item's middle line, past the frame, is its icon's.
        int icon = -1;
        for (int x = 3; x < item.right() && icon < 0; ++x)
          if (drawn.pixelColor(x, item.center().y()).lightness() > 200) icon = x;
        EXPECT_GE(icon, 12);
        menu->close();
      },
  };
  for (const auto& row : rows) row();
}

TEST_F(PeopleListTest, OfOverlappingLoadsTheLatestWins) {
  signInAdmin();
  start();
  const Side& side = kSides[0];
  PeopleList* list = openLoaded(side);
  ASSERT_TRUE(list);
  // The first load is held; the second goes out once the first has reached
  // the server, so the scripted answer is the first one's; it comes last.
  server.script("GET", side.listPath, test::heldAnswer(R"({"data":[],"meta":{"current_page":1}})"), 1);
  const int before = requestsTo("GET", side.listPath);
  QCoro::Task<void> first = list->getData(1);
  ASSERT_TRUE(test::spinUntil([&] { return requestsTo("GET", side.listPath) > before; }));
  QCoro::Task<void> second = list->getData(2);
  ASSERT_TRUE(test::await(std::move(second)));
  ASSERT_TRUE(test::releaseHeld(server));
  ASSERT_TRUE(test::await(std::move(first)));
  EXPECT_EQ(list->pages().page(), 2);
  EXPECT_EQ(list->table()->rowCount(), 5);
}

TEST_F(PeopleListTest, PageOneAgainAfterTheTablePageIsPopped) {
  signInAdmin();
  start();
  for (const Side& side : kSides) {
    SCOPED_TRACE(side.name);
    PeopleList* list = openLoaded(side);
    ASSERT_TRUE(list);
    list->onAddChoice(QStringLiteral("multiple"));
    ASSERT_TRUE(test::spinUntil(
        [&] { return router().location() == side.location + QStringLiteral("/add/multiple"); }));
    server.clearRequests();
    router().pop();
    ASSERT_TRUE(test::spinUntil([&] {
      for (const auto& r : server.requests())
        if (r.path == side.listPath && r.query == "itemsPerPage=15&currentPage=1") return true;
      return false;
    }));
    EXPECT_EQ(router().location(), side.location);
  }
}

// A reply of any length makes no widget per row; the rows at its end work as
// those at its start.
TEST_F(PeopleListTest, TenThousandRowsMakeNoWidgetsOfTheirOwn) {
  signInAdmin();
  start();
  const Side& side = kSides[0];
  PeopleList* list = openLoaded(side);
  ASSERT_TRUE(list);
  const qsizetype widgetsForAPage = QApplication::allWidgets().size();
  constexpr int kRows = 10000;
  std::string body = R"({"data":[)";
  for (int i = 1; i <= kRows; ++i) {
    if (i > 1) body += ',';
    const std::string n = std::to_string(i);
    body += R"({"id":)" + n + R"(,"no":"ADM-)" + n + R"(","status":false,"user":{"first_name":"pupil)" + n +
            R"(","last_name":"Last"}})";
  }
  body += R"(],"meta":{"current_page":1,"last_page":1}})";
  server.script("GET", side.listPath, dev::Reply::json(200, body), 1);
  ASSERT_TRUE(test::await(list->getData(1)));
  ASSERT_EQ(list->table()->rowCount(), kRows);
  EXPECT_TRUE(test::waitExposed(app.get()));
  list->table()->scrollToBottom();
  QCoreApplication::processEvents();
  EXPECT_LE(QApplication::allWidgets().size(), widgetsForAPage);
  EXPECT_EQ(cell(list, kRows - 1, 2), QStringLiteral("ADM-10000"));

  server.script("PATCH", side.personPath + "status/:id", dev::Reply::json(200, R"({"message":"Done."})"), 1);
  server.clearRequests();
  clickStatus(list, kRows - 1);
  EXPECT_TRUE(statusOf(list, kRows - 1).on);
  ASSERT_TRUE(test::spinUntil([&] { return requestsTo("PATCH", side.personPath + "status/10000") == 1; }));
  EXPECT_EQ(server.lastRequest(side.personPath + "status/10000")->body, R"({"status":true})");
  ASSERT_TRUE(test::spinUntil([&] { return !list->pages().statusBusy(QStringLiteral("10000")); }));
  EXPECT_TRUE(statusOf(list, kRows - 1).on);

  clickDelete(list, kRows - 1);
  auto* confirm = dialog<DeleteDialog>(QStringLiteral("people-delete-dialog"));
  ASSERT_TRUE(confirm);
  EXPECT_EQ(confirm->windowTitle(), QStringLiteral("Delete Pupil10000"));
  confirm->reject();
}

// A school's roll of any length: the page stays as wide as the window, with
// the switches, delete buttons, refresh and the add menu in view, and the bar
// holds the first and the last page and those around the one shown.
TEST_F(PeopleListTest, AtASchoolsSizeThePageStaysInTheWindow) {
  signInAdmin();
  start();
  const Side& side = kSides[0];
  PeopleList* list = openLoaded(side);
  ASSERT_TRUE(list);
  auto* scroll = list->findChild<QScrollArea*>(QStringLiteral("people-scroll"));
  ASSERT_TRUE(scroll);
  // The bar where a user scrolls to it.
  const auto barInView = [&](QSize size, int page = 0) {
    scroll->ensureWidgetVisible(list->pageBar());
    test::settlePosted();
    QWidget* w = list->pageBar();
    if (page) w = list->pageBar()->pageButton(page);
    return w && inView(w, size);
  };
  const struct {
    int students;
    int pages;
  } cases[] = {{15, 1}, {180, 12}, {10020, 668}};
  for (const QSize size : {QSize(900, 700), QSize(1920, 1080)}) {
    app->resize(size);
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message() << size.width() << " px, " << c.pages << " pages");
      holdStudents(c.students);
      ASSERT_TRUE(test::await(list->getData(1)));
      PeopleTableView* table = list->table();
      // The page scrolls up and down where the window is short; never sideways.
      scroll->verticalScrollBar()->setValue(0);
      test::settlePosted();  // laid out
      EXPECT_EQ(app->width(), size.width());
      EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width());
      EXPECT_TRUE(inView(list->refreshButton(), size));
      EXPECT_TRUE(inView(list->addMenu(), size));
      EXPECT_TRUE(inView(table->viewport(), table->switchRect(0), size));
      EXPECT_TRUE(inView(table->viewport(), table->deleteRect(0), size));
      EXPECT_EQ(list->pageBar()->isVisible(), c.pages > 1);
      if (c.pages == 1) continue;
      EXPECT_TRUE(barInView(size));
      EXPECT_EQ(list->pageBar()->shownPages().front(), 1);
      EXPECT_EQ(list->pageBar()->shownPages().back(), c.pages);
    }
  }
  // Paging through the roll at 900 px: the last page, then the one before it.
  app->resize(900, 700);
  ASSERT_TRUE(barInView(QSize(900, 700), 668));
  QTest::mouseClick(list->pageBar()->pageButton(668), Qt::LeftButton);
  ASSERT_TRUE(test::spinUntil([&] { return list->pageBar()->current() == 668 && !list->pages().loading(); }));
  EXPECT_EQ(cell(list, 0, 2), QStringLiteral("GEN-10006"));
  QTest::mouseClick(list->pageBar()->previousButton(), Qt::LeftButton);
  ASSERT_TRUE(test::spinUntil([&] { return list->pageBar()->current() == 667 && !list->pages().loading(); }));
  EXPECT_TRUE(barInView(QSize(900, 700), 667));
  EXPECT_EQ(list->pageBar()->shownPages().front(), 1);
  EXPECT_EQ(list->pageBar()->shownPages().back(), 668);
}

// A change that got no answer may have been applied: what shows is what the
// page, read again, says, whatever the lost answer would have said.
TEST_F(PeopleListTest, AnUnansweredChangeShowsTheServersState) {
  signInAdmin();
  start();
  // A short time limit for the change whose answer stalls, and only for it:
  // the page's reads keep the usual one, however busy the machine.
  struct UsualTimeLimit {
    ~UsualTimeLimit() { http::SendLimits::defaultTimeLimit = http::kDefaultTimeLimit; }
  } usualLimit;
  const Side& side = kSides[0];
  PeopleList* list = openLoaded(side);
  ASSERT_TRUE(list);
  enum class Lost { Stalled, Dropped };
  struct Case {
    const char* what;
    Lost lost;
    bool applied;
    QString snack;  // none when the change holds
  } cases[] = {
      {"applied, then the answer stalls past the time limit", Lost::Stalled, true, QString()},
      {"applied, then the connection drops", Lost::Dropped, true, QString()},
      {"the connection drops before it is applied", Lost::Dropped, false,
       QStringLiteral("Unable to connect to Server.")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(test::await(list->getData(1)));
    const bool was = statusOf(list, 0).on;
    const QString id = list->pages().rows()[0].id;
    const std::string patch = side.personPath + "status/" + id.toStdString();
    // Every attempt faults alike, should the client send it again.
    server.script("PATCH", side.personPath + "status/:id", [this, c](const dev::RecordedRequest& request) {
      dev::Reply reply = c.applied ? server.modelReply(request) : dev::Reply::json(200, "{}");
      reply.fault =
          c.lost == Lost::Stalled ? dev::Reply::Fault::StallBody : dev::Reply::Fault::DropConnection;
      reply.faultAfter = 0;
      return reply;
    });
    SnackBar::hideCurrent(list);
    server.clearRequests();
    if (c.lost == Lost::Stalled) http::SendLimits::defaultTimeLimit = std::chrono::milliseconds(1500);
    clickStatus(list, 0);
    if (c.lost == Lost::Stalled) {
      ASSERT_TRUE(test::spinUntil([&] { return server.heldReplies() == 1; }));  // sent with the short limit
      http::SendLimits::defaultTimeLimit = http::kDefaultTimeLimit;
    }
    ASSERT_TRUE(test::spinUntil([&] { return !list->pages().statusBusy(id); }));
    server.clearScripts();
    server.releaseStalls();
    EXPECT_EQ(statusOf(list, 0).on, c.applied ? !was : was);
    EXPECT_EQ(snackMessage(list), c.snack);
    // The page was read again after the change went out.
    const auto log = server.requests();
    const auto sent = std::find_if(log.begin(), log.end(), [&](const auto& r) { return r.path == patch; });
    ASSERT_NE(sent, log.end());
    EXPECT_TRUE(std::any_of(sent, log.end(), [&](const auto& r) { return r.path == side.listPath; }));
  }

  // A delete whose answer was lost, after the person was deleted: the row goes, as after a success.
  const auto confirmDelete = [&] {
    SnackBar::hideCurrent(list);
    clickDelete(list, 0);
    auto* confirm = dialog<DeleteDialog>(QStringLiteral("people-delete-dialog"));
    ASSERT_TRUE(confirm);
    QTest::mouseClick(confirm->deleteButton(), Qt::LeftButton);
    ASSERT_TRUE(test::spinUntil([&] { return SnackBar::of(list)->current() != nullptr; }));
  };
  ASSERT_TRUE(test::await(list->getData(1)));
  const int rows = list->table()->rowCount();
  server.script("DELETE", side.personPath + "delete/:id", [this](const dev::RecordedRequest& request) {
    dev::Reply reply = server.modelReply(request);
    reply.fault = dev::Reply::Fault::DropConnection;
    return reply;
  });
  ASSERT_NO_FATAL_FAILURE(confirmDelete());
  server.clearScripts();
  EXPECT_EQ(snackMessage(list), side.deleteMessage);
  EXPECT_EQ(list->table()->rowCount(), rows - 1);

  // One the server applies only after the page was read again: the row
  // stays, the outcome told unknown; the next delete reads the page first,
  // finds the person gone and sends nothing.
  auto sent = std::make_shared<dev::RecordedRequest>();
  server.script(
      "DELETE", side.personPath + "delete/:id",
      [sent](const dev::RecordedRequest& request) {
        *sent = request;
        dev::Reply reply = dev::Reply::json(200, R"({"message":"Deleted."})");
        reply.fault = dev::Reply::Fault::StallBody;
        reply.faultAfter = 0;
        return reply;
      },
      1);
  server.clearRequests();
  http::SendLimits::defaultTimeLimit = std::chrono::milliseconds(1000);
  SnackBar::hideCurrent(list);
  clickDelete(list, 0);
  auto* confirm = dialog<DeleteDialog>(QStringLiteral("people-delete-dialog"));
  ASSERT_TRUE(confirm);
  QTest::mouseClick(confirm->deleteButton(), Qt::LeftButton);
  ASSERT_TRUE(test::spinUntil([&] { return server.heldReplies() == 1; }));
  http::SendLimits::defaultTimeLimit = http::kDefaultTimeLimit;
  ASSERT_TRUE(test::spinUntil([&] { return SnackBar::of(list)->current() != nullptr; }));
  server.releaseStalls();
  EXPECT_EQ(SnackBar::of(list)->current()->title(), QStringLiteral("Request timed out."));
  EXPECT_EQ(snackMessage(list), side.deleteUnknown);
  EXPECT_EQ(list->table()->rowCount(), rows - 1);
  (void)server.modelReply(*sent);  // applied late
  server.clearRequests();
  ASSERT_NO_FATAL_FAILURE(confirmDelete());
  EXPECT_EQ(snackMessage(list), side.deleteMessage);
  EXPECT_EQ(list->table()->rowCount(), rows - 2);
  EXPECT_EQ(requestsTo("DELETE", sent->path), 0);
}

}  // namespace
}  // namespace ovk::admin
