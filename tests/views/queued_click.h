#pragma once
// A click put in the window system's own queue, as the window system queues one while a
// view routine runs; only Qt's platform interface reaches that queue.
#include <gtest/gtest.h>
#include <qpa/qwindowsysteminterface.h>

#include <QWidget>
#include <QWindow>

#include "views/main_frame.h"

// A left click on a widget of the main frame, queued as the window system queues it.
inline void QueueClick(QWidget& widget) {
    using Queue = QWindowSystemInterface;
    QWindow* window = MainFrame().windowHandle();
    ASSERT_NE(window, nullptr);
    const QPointF local = widget.mapTo(&MainFrame(), widget.rect().center());
    const QPointF global = widget.mapToGlobal(widget.rect().center());
    Queue::handleMouseEvent<Queue::AsynchronousDelivery>(window, local, global, Qt::LeftButton,
                                                         Qt::LeftButton, QEvent::MouseButtonPress);
    Queue::handleMouseEvent<Queue::AsynchronousDelivery>(
        window, local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
}
