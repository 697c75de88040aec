// Every label, tooltip and row that shows a server's or a file's text, fed a
// name that carries tags, a link and a local image: each shows it as it reads.

#include "core/providers/downloadable.h"
#include "core/services/offline_media/lesson_download_job.h"
#include "core/services/profile_service.h"
#include "core/student/flows/billing_history_flow.h"
#include "core/student/flows/bookmarks_flow.h"
#include "core/student/flows/history_flow.h"
#include "support/entry_pages_fixture.h"
#include "ui/platform/router/router_view.h"
#include "ui/shared/components/inputs/dropdown_input.h"
#include "ui/shared/components/inputs/form_input.h"
#include "ui/shared/components/inputs/phone_input.h"
#include "ui/shared/components/snackbar/custom_snack_bar.h"
#include "ui/shared/components/style/elided_label.h"
#include "ui/student/screens/billing/billing_screen.h"
#include "ui/student/screens/bookmarks/bookmarks_screen.h"
#include "ui/student/screens/history/history_screen.h"
#include "ui/student/screens/landing/components/pin_dialogs.h"
#include "ui/student/screens/player/components/player_widgets.h"
#include "ui/student/screens/topics/components/topic_row.h"
#include "ui/student/screens/topics/components/unit_dropdown.h"
#include "ui/student/shared/components/downloads/delete_ovk_files_widget.h"
#include "ui/student/shared/components/downloads/download_job_dialog.h"
#include "ui/student/shared/components/downloads/download_progress_widget.h"
#include "ui/student/shared/components/entry_page_parts.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <functional>

namespace ovk::test {
namespace {

using dev::Reply;

// Tags, a link and a local image; and the characters an escape would show.
const QString kNames[] = {
    QStringLiteral("<font color=red size=6><b>X</b></font><br><a href='https://x.test'>Amani</a>"
                   "<img src=\"file:///etc/hostname\">"),
    QStringLiteral("Tom & Jerry's \"best\" > all"),
};

// A text as a widget holds it, and what a reader sees of it.
struct Drawn {
  // Class name and object name of the widget, with a suffix for tooltips. It only serves the trace
  // of a failed check.
  QString where;
  QString source;
  // True when Qt would draw `source` as rich text, so that its tags act instead of being shown.
  bool markup = false;
  // Equal to `source` for plain text. For markup it is the text left once tags are applied and
  // escapes decoded.
  QString reads;
};

// Follows Qt's own choice: AutoText counts as markup only if Qt::mightBeRichText says so. The
// second name escaped to "Tom &amp; Jerry's..." holds no tag, so under AutoText it stays plain and
// the reader would see "&amp;". The same source under RichText reads "Tom & Jerry's...".
Drawn drawn(QString where, const QString& source, Qt::TextFormat format) {
  Drawn d{std::move(where), source,
          format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(source)), source};
  if (d.markup) {
    // Parsing the HTML turns "&lt;b&gt;" into "<b>" and drops real tags. The first name taken as
    // markup would leave just "X" and "Amani", so a search for the whole name fails.
    QTextDocument doc;
    doc.setHtml(source);
    d.reads = doc.toPlainText();
  }
  return d;
}

// The labels, tooltips and item tooltips under `root`, itself included.
QList<Drawn> textsUnder(QWidget* root) {
  // findChildren goes down through all levels but leaves out the widget it starts from, so `root`
  // is put in front by hand. Several places return a bare label as their root.
  QList<QWidget*> widgets = root->findChildren<QWidget*>();
  widgets.prepend(root);
  QList<Drawn> out;
  for (QWidget* w : widgets) {
    const QString where = QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName();
    if (auto* label = qobject_cast<QLabel*>(w)) out << drawn(where, label->text(), label->textFormat());
    // A widget's tooltip has no text format to set, and Qt decides from the text itself whether it
    // is rich. That is why AutoText is passed here, while a label passes its own format.
    if (!w->toolTip().isEmpty()) out << drawn(where + QStringLiteral(" tooltip"), w->toolTip(), Qt::AutoText);
    // Tooltips of list rows live in the model, not in a child widget, so views and combo boxes are
    // read through their models. A widget is at most one of the two kinds, and any other leaves
    // this null.
    const QAbstractItemModel* model = nullptr;
    if (auto* view = qobject_cast<QAbstractItemView*>(w)) model = view->model();
    if (auto* combo = qobject_cast<QComboBox*>(w)) model = combo->model();
    if (!model) continue;
    // Walks the top-level rows only; children of a tree item would not be visited.
    for (int r = 0; r < model->rowCount(); ++r) {
      for (int c = 0; c < model->columnCount(); ++c) {
        const QString tip = model->index(r, c).data(Qt::ToolTipRole).toString();
        if (!tip.isEmpty()) out << drawn(where + QStringLiteral(" item tooltip"), tip, Qt::AutoText);
      }
    }
  }
  return out;
}

// `pin` needs at least four characters, one for each box. Each key goes straight to its own box,
// so this does not depend on focus moving along the row.
void enterDigits(student::PinBoxes* row, const char* pin) {
  for (int i = 0; i < 4; ++i) QTest::keyClick(row->box(i), pin[i]);
}

// Owns what has to outlive a single place's widget, and holds the helpers that bring a widget to
// the state in which the name is on show.
class PlainServerText : public EntryPagesTest {
 protected:
  // Takes the concrete screen type because flow() is needed before the pointer becomes a plain
  // QWidget. Replies must be scripted before this is called, since showing the screen and waiting
  // is all that happens here.
  template <typename Screen>
  std::unique_ptr<QWidget> loaded(std::unique_ptr<Screen> screen) {
    screen->resize(1280, 800);
    screen->show();
    // The result of the wait is not checked. A screen that never finishes loading is caught later,
    // when the name is found nowhere.
    spinUntil([&] { return !screen->flow()->loading(); });
    settle();
    return screen;
  }
  // Works for any field type that has setErrorText, so the three kinds of field share one path.
  template <typename Field>
  static std::unique_ptr<QWidget> withMessage(std::unique_ptr<Field> field, const QString& name) {
    field->setErrorText(name);
    return field;
  }
  // The router goes first, while everything the base fixture set up still exists.
  void TearDown() override {
    errorPages.reset();
    EntryPagesTest::TearDown();
  }

  // RouterView gets a raw pointer to this router, so it is kept here and not inside the lambda.
  // Each view dies at the end of its loop pass, before the next name replaces the router.
  std::unique_ptr<router::Router> errorPages;
};

TEST_F(PlainServerText, EveryPlaceShowsANameWithTagsAsItReads) {
  // A complete lesson with just its name replaced, used inside both the bookmark and the history
  // reply.
  const auto lessonNamed = [](const QString& name) {
    Json lesson = lessonChain("l1", "t1");
    lesson["name"] = name.toStdString();
    return lesson;
  };
  int jobs = 0;  // each pass its own download job: they live for the process
  // `open` builds the place afresh and hands over the root widget. The lambdas capture locals by
  // reference, so the table must not leave this function.
  const struct Place {
    const char* where;
    std::function<std::unique_ptr<QWidget>(const QString& name)> open;
  } places[] = {
      {"a cut-to-fit label",
       [](const QString& name) {
         auto label = std::make_unique<ElidedLabel>(name, 1);
         label->resize(60, 20);
         return label;
       }},
      {"a player title, its tooltip only while cut",
       [](const QString& name) {
         std::unique_ptr<ElidedLabel> label(student::elidedLabel(theme::text::kBody, theme::kBlack));
         // Far too narrow for either name, and set before the text, so the label has to cut it and
         // the full name is left to the tooltip.
         label->resize(60, 20);
         label->setFullText(name);
         return label;
       }},
      {"the plain snack bar",
       [](const QString& name) { return std::make_unique<PlainSnackBarContent>(name); }},
      {"the enter-PIN dialog",
       [](const QString& name) {
         auto dialog = std::make_unique<student::EnterPinDialog>(QStringLiteral("p-1"), name,
                                                                 std::make_shared<ProfileService>());
         dialog->show();
         return dialog;
       }},
      {"the create-PIN dialog with the server's refusal",
       [this](const QString& name) {
         server.script("POST", "/api/profiles/p-2/pin",
                       Reply::json(422, Json{{"message", name.toStdString()}}.dump()), 1);
         auto dialog = std::make_unique<student::CreatePinDialog>(QStringLiteral("p-2"), name,
                                                                  std::make_shared<ProfileService>());
         dialog->show();
         // Both rows get the same digits, and filling them is enough to send the request: no
         // button is pressed.
         enterDigits(dialog->pinRow(), "1111");
         enterDigits(dialog->confirmRow(), "1111");
         // Waiting for the text as well as for !busy() keeps the wait from ending before the
         // refusal has arrived. The label must hold the name unescaped for the two to be equal.
         spinUntil([&] { return !dialog->busy() && dialog->errorLabel()->text() == name; });
         return dialog;
       }},
      {"a bookmark row",
       [&](const QString& name) {
         server.script(
             "GET", "/api/bookmarks/profiles/p-1",
             Reply::json(200, Json{{"bookmarks", Json::array({Json{{"id", "b1"},
                                                                   {"created_at", "2025-03-05T10:00:00Z"},
                                                                   {"lesson", lessonNamed(name)}}})}}
                                  .dump()));
         return loaded(std::make_unique<student::BookmarksScreen>(context(), card(QStringLiteral("p-1"))));
       }},
      {"a history card",
       [&](const QString& name) {
         // The name travels only in the nested lesson; the other values just make the entry
         // complete.
         const Json entry{{"id", "h1"},
                          {"completed", false},
                          {"last_activity_at", "2025-03-05T15:07:00Z"},
                          {"started_at", "2025-03-01T09:00:00Z"},
                          {"time_spent_seconds", 61},
                          {"percent", 37.5},
                          {"lesson", lessonNamed(name)}};
         server.script("GET", "/api/progress/profiles/p-1/history",
                       Reply::json(200, Json{{"history", Json::array({entry})}}.dump()));
         return loaded(std::make_unique<student::HistoryScreen>(context(), card(QStringLiteral("p-1"))));
       }},
      {"a billing row",
       [this](const QString& name) {
         const Json row{{"id", "s-1"}, {"status", "active"}, {"plan", name.toStdString()}};
         server.script("GET", "/api/subscriptions",
                       Reply::json(200, Json{{"subscriptions", Json::array({row})}}.dump()));
         // The context has no router: the screen is only shown, and nothing here navigates.
         return loaded(std::make_unique<student::BillingScreen>(student::StudentContext{auth, nullptr},
                                                                card(QStringLiteral("p-1"))));
       }},
      {"a row of the legacy download queue",
       [](const QString& name) {
         auto item = std::make_shared<Downloadable>();
         // Name and error both carry the text, so both are put to the checks.
         item->name = name;
         item->error = name;
         item->status = false;
         return std::make_unique<DownloadProgressWidget>(item);
       }},
      {"a file row of a lesson download",
       [&](const QString& name) {
         LessonMedia media;
         // The ids run "plain-text-1", "plain-text-2", so the second name does not meet the job
         // whose error the first one set.
         media.id = QStringLiteral("plain-text-%1").arg(++jobs);
         media.mediaType = QStringLiteral("VIDEO");
         media.originalFilename = name;
         auto job = LessonDownloadJob::getOrCreate(media, QStringLiteral("plain-text"));
         // The job has to fail by itself first. Were the name written earlier, the job's own error
         // could replace it.
         spinUntil([&] { return job->error.has_value(); });  // no address
         job->error = name;
         // Built from the same media and folder text as the job above, so that it shows the error
         // just set.
         auto dialog = std::make_unique<LessonDownloadDialog>(QStringLiteral("plain-text"), media);
         dialog->show();
         dialog->findChild<QPushButton*>(QStringLiteral("detailsToggle"))->click();
         return dialog;
       }},
      {"the low-disk message",
       [](const QString& name) {
         auto widget = std::make_unique<DeleteOvkFilesWidget>();
         // The name sits behind "/media/", which is why the final check looks for it within a text
         // and does not compare the whole.
         widget->setState(false, 1024, QStringLiteral("/media/") + name, true);
         return widget;
       }},
      {"a topic row",
       [](const QString& name) {
         catalogue::Topic topic;
         topic.id = QStringLiteral("t1");
         topic.name = name;
         auto row = std::make_unique<student::TopicRow>(topic, false, [] {});
         row->resize(120, 60);
         return row;
       }},
      {"the unit list",
       [](const QString& name) {
         auto units = std::make_unique<student::UnitDropdown>([](const Unit&) {});
         Unit unit;
         unit.id = QStringLiteral("u1");
         unit.name = name;
         // The unit is both the only entry and the selected one, so the name can appear in the
         // closed box and in the list's item tooltips.
         units->setUnits({unit}, unit);
         return units;
       }},
      {"a text field's message",
       [](const QString& name) {
         return withMessage(std::make_unique<FormInput>(FormInput::Options{}), name);
       }},
      {"a dropdown's message",
       [](const QString& name) {
         return withMessage(std::make_unique<DropDownInput>(DropDownInput::Options{}, QList<QVariantMap>{}),
                            name);
       }},
      {"a phone field's message",
       [](const QString& name) {
         return withMessage(std::make_unique<PhoneInput>(QStringLiteral("Phone")), name);
       }},
      {"the page for an unknown address",
       [this](const QString& name) {
         router::RouterConfig config;
         // The home page is the only route, so any "/missing/..." address matches nothing.
         config.routes.push_back(router::Route::page(QStringLiteral("/"), QStringLiteral("home"),
                                                     [](const router::RouteState&) { return new QWidget; }));
         errorPages = std::make_unique<router::Router>(std::move(config));
         auto view = std::make_unique<router::RouterView>(errorPages.get());
         errorPages->go(QStringLiteral("/missing/") + name);
         // The home page is a bare QWidget, so the wait can end only on a page that is a label.
         spinUntil([&] { return qobject_cast<QLabel*>(view->currentPage()) != nullptr; });
         return view;
       }},
  };
  for (const QString& name : kNames) {
    for (const Place& place : places) {
      SCOPED_TRACE(place.where);
      SCOPED_TRACE(name.toStdString());
      // Drops the replies of the previous place, which use some of the same profile ids.
      server.clearScripts();
      const std::unique_ptr<QWidget> root = place.open(name);
      // One text with the whole name is enough: a cut label may read short as long as its tooltip
      // has the rest.
      bool readsAsWritten = false;
      for (const Drawn& d : textsUnder(root.get())) {
        SCOPED_TRACE(d.where.toStdString());
        // No tag of the name takes effect...
        EXPECT_FALSE(d.markup &&
                     (d.source.contains(QLatin1String("<img")) || d.source.contains(QLatin1String("<font"))))
            << d.source.toStdString();
        // ...and no escape shows to the reader.
        for (const char* escape : {"&lt;", "&gt;", "&amp;", "&quot;", "&#39;"})
          EXPECT_FALSE(d.reads.contains(QLatin1String(escape))) << d.reads.toStdString();
        readsAsWritten = readsAsWritten || d.reads.contains(name);
      }
      // Guards against an empty result, since a widget that shows no text at all passes both
      // checks above.
      EXPECT_TRUE(readsAsWritten) << "the name shows nowhere as written";
    }
  }
}

}  // namespace
}  // namespace ovk::test
