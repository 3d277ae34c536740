// A scrolling container for one content widget: bars sized to the content, shown only when needed.
#pragma once

#include "Toolkit/ScrollSizer.h"

namespace Toolkit {

// Panel flags beyond the bar flags of gui_scroll_flag.
enum gui_panel_flag : uint32_t {
    gui_panel_always_vertical = 0x08,
    gui_panel_always_horizontal = 0x10,
};

class gui_panel : public gui_sizer {
public:
    // 0x02 or 0x04 make both bars; the flags also go to the bars.
    explicit gui_panel(uint32_t flags);
    ~gui_panel() override;

    void set_name(std::string name) override;
    // Handlers connected to the panel live on the holder, the window the content is in.
    void connect(gui_event_handler* handler, void* userData, bool owned = false, bool append = false) override;
    void disconnect(gui_event_handler* handler, void* userData) override;
    void set_style(const gui_style& style) override;
    // Small by itself, whatever it scrolls; a size asked for is the size it takes.
    gui_size get_best_size() override { return gui_size(16, 26).max(get_requested_size()) + border_extent(); }
    void set_background_color(gui_color color) override;
    gui_color get_background_color() const override;
    void refresh(int32_t flags = 0, const gui_rect* area = nullptr) override;
    const char* get_type_name() const override { return "gui_panel"; }
    int32_t get_kind() const override { return gui_kind_panel; }
    void resize(int32_t width, int32_t height, bool apply) override;
    // The panel places its parts itself.
    void layout() override { m_layoutPending = false; }
    // Content that changes size is scrolled, not fitted: the panel keeps its own size, and the bars follow.
    void fit(bool) override { update_scrollbars(true); }

    virtual void set_bar_thickness(int32_t pixels);
    virtual void set_bar_arrows(bool shown);

    // The old content is taken out of the holder and hidden, not deleted.
    void set_content(gui_widget* content, uint8_t alignment);
    // Null once the content has left the holder: a content widget may be taken out and deleted by its owner.
    gui_widget* get_content() const;
    void set_content_size(int32_t width, int32_t height) { m_contentSize = { width, height }; }
    gui_size get_content_size() const { return m_contentSize; }
    void set_scroll_step(int32_t pixels) { m_scrollStep = pixels; }
    // Without force nothing happens while the size is the one last laid out.
    void update_scrollbars(bool force);
    // The view left for the content in an available size, after the bars it needs; sets the bars' ranges.
    gui_size compute_view(gui_size available);
    // The scroll positions of the enabled bars and the holder's size.
    gui_rect view_rect();
    // Moves the content against the scroll positions.
    void scroll_content();

    gui_sizer* get_holder() const { return m_holder.get(); }
    gui_scrollbar* get_horizontal_bar() const { return m_horizontalBar.get(); }
    gui_scrollbar* get_vertical_bar() const { return m_verticalBar.get(); }
    bool is_vertical_needed() const { return m_verticalNeeded; }
    bool is_horizontal_needed() const { return m_horizontalNeeded; }

private:
    std::unique_ptr<gui_scrollbar> make_bar(uint32_t flags);

    std::unique_ptr<gui_sizer> m_holder;
    uint8_t m_contentAlignment = 0;
    gui_size m_lastSize;
    int32_t m_scrollStep = 16;
    uint32_t m_panelFlags = 0;
    bool m_verticalNeeded = false;
    bool m_horizontalNeeded = false;
    gui_widget* m_content = nullptr;
    std::unique_ptr<gui_scrollbar> m_horizontalBar;
    std::unique_ptr<gui_scrollbar> m_verticalBar;
    gui_size m_contentSize;
};

} // namespace Toolkit
