// Reaching a window's widgets by object name and using them the way a user does.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

// The child of parent with the given object name and type, or nullptr.
template <typename T> T* child(const QObject* parent, const QString& name)
{
    return parent->findChild<T*>(name);
}

// Presses the named button of parent. The program's buttons act on the press; the release follows so
// that the test's mouse state stays clean.
inline void press(QWidget* parent, const QString& button)
{
    auto* target = child<QPushButton>(parent, button);
    QVERIFY2(target, qPrintable(QStringLiteral("no button ") + button));
    QTest::mousePress(target, Qt::LeftButton);
    QTest::mouseRelease(target, Qt::LeftButton);
}

// Sends target a mouse event of the left button at a point on the screen: a press, a move with the
// given buttons held, or a release.
inline void sendMouse(QWidget* target, QEvent::Type type, const QPoint& global, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, target->mapFromGlobal(global), global,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}
