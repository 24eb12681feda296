#pragma once
// The mouse on one part of a scroll bar (an arrow, the track, the handle), pressed as a user
// presses it.
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

inline QRect ScrollBarPart(const QScrollBar& bar, QStyle::SubControl part) {
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = bar.orientation();
    if (bar.orientation() == Qt::Horizontal) option.state |= QStyle::State_Horizontal;
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.singleStep = bar.singleStep();
    option.pageStep = bar.pageStep();
    option.upsideDown = bar.invertedAppearance();
    option.subControls = QStyle::SC_All;
    return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, part, &bar);
}

// A press on the part, moved `drag` pixels along the bar with the button held, released.
inline void PressScrollBar(QScrollBar* bar, QStyle::SubControl part, int drag = 0) {
    const QPoint at = ScrollBarPart(*bar, part).center();
    const QPoint to =
        at + (bar->orientation() == Qt::Horizontal ? QPoint(drag, 0) : QPoint(0, drag));
    QTest::mousePress(bar, Qt::LeftButton, {}, at);
    if (drag != 0) QTest::mouseMove(bar, to);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, to);
}
