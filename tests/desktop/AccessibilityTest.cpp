// What assistive technologies see of the windows, through QAccessible: a name for every control
// of every window, captions as the names of the edits they label, read-outs with their captions
// and current values, and a described graph window.
#include <QAccessible>

#include "DesktopFixture.h"

namespace plotmeter::test {
namespace {

using AccessibilityTest = DesktopTest;

QAccessibleInterface* Accessible(QObject* o) { return QAccessible::queryAccessibleInterface(o); }

QString NameOf(CWnd* control) {
  return control ? Accessible(control->GetSafeHwnd())->text(QAccessible::Name) : "(missing)";
}

// The class names of the visible accessible objects below `iface` that have no name; plain
// containers (the menu bar, the area under it) need none, their contents do.
void CollectUnnamed(QAccessibleInterface* iface, QStringList& unnamed) {
  for (int i = 0; i < iface->childCount(); ++i) {
    QAccessibleInterface* child = iface->child(i);
    if (!child || !child->object()) continue;
    if (auto* w = qobject_cast<QWidget*>(child->object()); w && !w->isVisible()) continue;
    const QAccessible::Role role = child->role();
    if (role != QAccessible::MenuBar && role != QAccessible::Client &&
        child->text(QAccessible::Name).isEmpty())
      unnamed << QString::fromLatin1(child->object()->metaObject()->className());
    CollectUnnamed(child, unnamed);
  }
}

TEST_F(AccessibilityTest, EveryControlOfEveryWindowHasAName) {
  QStringList windows;
  ForEachWindow([&](QWidget* window) {
    QAccessibleInterface* iface = Accessible(window);
    ASSERT_NE(iface, nullptr);
    windows << iface->text(QAccessible::Name);
    QStringList unnamed;
    CollectUnnamed(iface, unnamed);
    EXPECT_TRUE(unnamed.isEmpty())
        << window->windowTitle().toStdString() << ": " << unnamed.join(", ").toStdString();
  });
  EXPECT_EQ(windows, (QStringList{"Plotmeter", "Graph", "About Plotmeter", "Rotate Graph", "Points",
                                  "Open Graph"}));
  EXPECT_FALSE(Accessible(graph)->text(QAccessible::Description).isEmpty());
}

TEST_F(AccessibilityTest, ControlsAreNamedByTheirTextOrTheCaptionThatLabelsThem) {
  const std::vector<std::pair<int, QString>> mainNames = {
      {res::IDC_OPEN_GRAPH, "Open Graph"}, {res::IDC_EXIT, "Exit"},
      {res::IDC_XMIN, "X minimum"},        {res::IDC_XMAX, "X maximum"},
      {res::IDC_YMIN, "Y minimum"},        {res::IDC_YMAX, "Y maximum"}};
  for (const auto& [id, name] : mainNames) EXPECT_EQ(NameOf(dlg.GetDlgItem(id)), name) << id;
  // The caption that labels an edit says so.
  const auto labels = Accessible(Edit(res::IDC_XMIN))->relations(QAccessible::Label);
  ASSERT_EQ(labels.size(), 1);
  EXPECT_EQ(labels[0].first->text(QAccessible::Name), "X minimum");

  const std::vector<std::pair<int, QString>> rotateNames = {
      {IDOK, "Exit"},
      {res::IDC_ANGLE, "Angle to rotate (degrees)"},
      {res::IDC_ANGLE_SPIN, "Angle to rotate (degrees)"},
      {res::IDC_CLOCKWISE, "Rotate Clockwise"},
      {res::IDC_ANTICLOCKWISE, "Rotate Anticlockwise"},
      {res::IDC_ROTATE, "Rotate"},
      {res::IDC_RESTORE_GRAPH, "Restore Graph"},
      {res::IDC_PROGRESS, "Progress"}};
  Open(picture);
  CRotateDlg& rotate = dlg.m_dlgRotate;
  InsideModal(
      "Rotate Graph", [&] { dlg.OnGraphRotate(); },
      [&](QWidget*) {
        for (const auto& [id, name] : rotateNames)
          EXPECT_EQ(NameOf(rotate.GetDlgItem(id)), name) << id;
      });
}

TEST_F(AccessibilityTest, ReadOutsCarryTheirCaptionAndTheirCurrentText) {
  QAccessibleInterface* origin = Accessible(dlg.GetDlgItem(res::IDC_ORIGIN_X)->GetSafeHwnd());
  QAccessibleInterface* xValue = Accessible(dlg.GetDlgItem(res::IDC_X_VALUE)->GetSafeHwnd());
  EXPECT_EQ(origin->text(QAccessible::Name), "Origin X") << "nothing shown yet";
  Open(picture);
  Calibrate();
  Move(250, 175);
  EXPECT_EQ(origin->text(QAccessible::Name), "Origin X: 100");
  EXPECT_EQ(origin->text(QAccessible::Value), "100");
  EXPECT_EQ(xValue->text(QAccessible::Name), "X value: 50.00");
  const auto labels = origin->relations(QAccessible::Label);
  ASSERT_EQ(labels.size(), 1);
  EXPECT_EQ(labels[0].first->text(QAccessible::Name), "Origin X");
  // A prompt line is named by the prompt it shows.
  EXPECT_EQ(NameOf(dlg.GetDlgItem(res::IDC_MESSAGE1)), "Click to set point");
}

}  // namespace
}  // namespace plotmeter::test
