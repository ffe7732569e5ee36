#pragma once
// A paint device that keeps the metrics of a page (points at 72 dots per
// inch) and drops everything painted on it. Probe contexts measure on it:
// fonts and positions behave as on a real page, nothing is kept.

#include "qmcoreservices_export.h"
#include <QPaintDevice>
#include <QSizeF>

#include <memory>

class QPaintEngine;

class QMCORESERVICES_TESTING_EXPORT QMDiscardingPaintDevice : public QPaintDevice {
public:
    explicit QMDiscardingPaintDevice(const QSizeF& pageSize);
    ~QMDiscardingPaintDevice() override;

    QSizeF pageSize() const { return m_pageSize; }
    void setPageSize(const QSizeF& size) { m_pageSize = size; }

    QPaintEngine* paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    QSizeF m_pageSize;
    std::unique_ptr<QPaintEngine> m_engine;
};
