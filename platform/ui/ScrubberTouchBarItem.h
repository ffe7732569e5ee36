#pragma once
// A command-strip item that shows a horizontally scrolling row of small
// tiles, one per item of its data source: a picture (filling the tile,
// cropped) or else a colour, with a short label at its foot. A click on a
// tile tells the data source. The data source is asked afresh on
// reloadData().
//
// Main thread only.

#include "platform_ui_export.h"
#include "platform/ui/TouchBar.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <memory>

class QListView;

namespace platform {

class PLATFORM_UI_EXPORT ScrubberTouchBarItem : public TouchBarItem {
public:
    struct Tile {
        QString label;
        QColor background;
        QImage image;
    };
    class DataSource {
    public:
        virtual ~DataSource() = default;
        virtual int numberOfItems() = 0;
        virtual Tile tileAt(int index) = 0;
        virtual void didSelectItem(int index) = 0;
    };

    ScrubberTouchBarItem(QString identifier, std::shared_ptr<DataSource> source);
    ~ScrubberTouchBarItem() override;

    void reloadData();
    int numberOfItems() const;
    // Scrolls the row so that the tile stands in its middle.
    void scrollItemToCenter(int index);
    // The tile in the middle of the row; -1 without tiles.
    int centeredItem();
    // The row of tiles (made with the item's view).
    QListView* scrubberView();

protected:
    QWidget* makeView() override;

private:
    class Model;
    std::shared_ptr<DataSource> m_source;
    Model* m_model = nullptr;
};

} // namespace platform
