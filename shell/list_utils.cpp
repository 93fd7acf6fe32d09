#include "shell/list_utils.h"

#include "platform/gui/controls.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "settings/texts.h"

using namespace plat;

void set_list_columns(Hwnd dialog, const ListColumn* columns, int list_id) {
  Hwnd list = dialog_item(dialog, list_id);
  if (!list || !columns) return;
  list_view_set_extended_style(list, LVS_EX_FULLROWSELECT);
  for (int i = 0; columns[i].text_id != kListColumnsEnd; ++i) {
    const char* caption = get_text(columns[i].text_id);
    list_view_insert_column(list, i, caption ? caption : "", columns[i].width,
                            columns[i].format == 2 ? LVCFMT_CENTER : LVCFMT_LEFT);
  }
}

LResult draw_list_stripes(LParam lp) {
  auto* cd = reinterpret_cast<NotifyListViewCustomDraw*>(lp);
  if (cd->draw_stage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
  if (cd->draw_stage == CDDS_ITEMPREPAINT || cd->draw_stage == CDDS_SUBITEMPREPAINT) {
    cd->text_color = 0;
    cd->back_color = (cd->item % 2) ? rgb(255, 255, 255) : rgb(240, 240, 240);
  }
  return CDRF_DODEFAULT;
}
