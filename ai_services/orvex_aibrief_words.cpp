// The two-language vocabulary of the Render AI prompt, kept as data: one row per word key
// with its English and its Vietnamese text, exactly as they go to the image service.
// Leading and trailing blanks are part of a text; "%s" marks a value filled in order.
#include "ai_services/orvex_aibrief.h"

namespace orvex_aibrief {
namespace {

struct WordRow {
  const char* key;
  const char* en;
  const char* vi;
};

// clang-format off
constexpr WordRow kLayerWords[] = {
    {"project",
     "Project: ",
     "Dự án: "},
    {"notes",
     "Notes: ",
     "Ghi chú: "},
    {"avoid",
     "Avoid: ",
     "Tránh: "},
    {"no_add",
     "Do not add: ",
     "Không thêm: "},
    {"anchor",
     "Match the attached anchor image (%s): same materials, colours and light.",
     "Khớp với ảnh neo đính kèm (%s): cùng vật liệu, màu sắc và ánh sáng."},
    {"anchor_look",
     "Match the style, materials and light of the attached anchor image (%s); where it differs from the Project line, follow the Project line.",
     "Khớp phong cách, vật liệu và ánh sáng của ảnh neo đính kèm (%s); chỗ nào khác dòng Dự án thì theo dòng Dự án."},
    {"anchor_look_fields",
     "Match the style, materials and light of the attached anchor image (%s); where it differs from the first line (the project), follow the first line.",
     "Khớp phong cách, vật liệu và ánh sáng của ảnh neo đính kèm (%s); chỗ nào khác dòng đầu (mô tả dự án) thì theo dòng đầu."},
    {"lighting",
     "Lighting: ",
     "Ánh sáng: "},
    {"room_materials",
     "Room materials: ",
     "Vật liệu phòng: "},
    {"materials",
     "Materials: ",
     "Vật liệu: "},
    {"materials_replace",
     "Materials: keep them as in image 1, except %s; change no other material.",
     "Vật liệu: giữ như ảnh 1, riêng %s; không đổi vật liệu nào khác."},
    {"replace_to",
     " to ",
     " đổi thành "},
    {"join_last",
     " and ",
     " và "},
    {"frame",
     "In frame: ",
     "Trong khung: "},
    {"keep_list",
     "Keep as they are in this image: ",
     "Giữ nguyên trong ảnh này: "},
    {"keep_viewport",
     "Turn the empty sky and ground into a neutral real sky and simple ground of the same tone; add nothing else.",
     "Phần trời và nền còn trống thành trời thật trung tính và mặt đất đơn giản cùng tông; ngoài ra không thêm vật thể nào."},
    {"anchor_ref",
     "Image 2 is the anchor, a reference for %s only: do not copy its layout, camera angle, building or objects.",
     "Ảnh 2 là ảnh neo, chỉ để tham chiếu %s: không chép bố cục, góc máy, công trình, đồ vật từ ảnh 2."},
    {"aspect_tone",
     "colour tone",
     "tông màu"},
    {"aspect_style",
     "style",
     "phong cách"},
    {"aspect_light",
     "light",
     "ánh sáng"},
    {"aspect_materials",
     "materials",
     "vật liệu"},
    {"aspect_planting",
     "the kind of planting",
     "kiểu cây cối"},
    {"anchor_w1_look",
     " Where the anchor differs from the Style or Materials line, follow those lines.",
     " Chỗ nào ảnh neo khác dòng Phong cách hay Vật liệu thì theo các dòng đó."},
    {"anchor_no_building",
     " Image 1 shows no building: do not add the anchor's building or any other building.",
     " Ảnh 1 không có công trình: không thêm công trình của ảnh neo hay bất kỳ công trình nào."},
    {"context_area",
     " The context of this area: %s.",
     " Bối cảnh của khu này: %s."},
    {"ctx_int",
     "Add context%s. Only through the windows and glass doors, show a calm, believable outdoor view that matches the light.%s Add no furniture, shelves, cabinets or wall-mounted details in the room; the walls, columns and openings keep their shape.",
     "Bổ sung bối cảnh%s. Chỉ qua cửa sổ và cửa kính, hiện cảnh bên ngoài yên tĩnh, hợp lý và khớp ánh sáng.%s Không thêm đồ đạc, kệ, tủ hay chi tiết gắn tường nào trong phòng; tường, cột, ô cửa giữ đúng hình dạng."},
    {"ctx_int_safe",
     "Do not remove or change any object already in image 1.",
     "Không xoá, không đổi vật thể đã có trong ảnh 1."},
    {"ctx_aerial",
     "The modelled area is a planned site; keep every block exactly: the number of blocks, their positions, heights and the height differences between them as in image 1. %s Inside the site: the modelled green areas become real landscape (lawn, shade trees, walking paths); the modelled water keeps its place and shape. The empty land around the site is the existing city: continue the modelled road network, with street trees; the neighbouring blocks are lower, %s, small and fading towards the horizon.%s The planned site is always the brightest and clearest focus.",
     "Khu được dựng là khu quy hoạch, giữ đúng từng khối: số khối, vị trí, chiều cao và chênh cao giữa các khối như ảnh 1. %s Bên trong khu: mảng xanh đã dựng thành cảnh quan thật (cỏ, cây bóng mát, lối dạo); mặt nước đã dựng giữ đúng vị trí và hình dạng. Phần đất trống quanh khu là đô thị hiện hữu: nối dài mạng đường đã dựng, có cây xanh đường phố; các khối nhà lân cận thấp hơn, %s, nhỏ và mờ dần về chân trời.%s Khu quy hoạch luôn là điểm nhấn sáng và rõ nhất."},
    {"ctx_aerial_safe",
     "Do not remove or change any object already in image 1; add no building inside the site boundary.",
     "Không xoá, không đổi vật thể đã có trong ảnh 1; bên trong ranh khu không thêm công trình nào."},
    {"mass_finish",
     "White blocks with no detail yet are finished as real buildings with modern facades that suit their height, without changing the massing.",
     "Khối trắng chưa có chi tiết thì hoàn thiện thành công trình thật với mặt đứng hiện đại hợp chiều cao, không đổi hình khối."},
    {"mass_finish_near",
     "simple, in neutral colours",
     "đơn giản, màu trung tính"},
    {"mass_keep",
     "The building blocks stay simple volumes as in image 1: plain faces, each block keeping exactly its colour as in image 1, no added windows, balconies or facade detail; only realistic light and shadows, like an architectural model placed in real surroundings.",
     "Các khối công trình giữ dạng khối đơn giản như ảnh 1: mặt trơn, giữ đúng màu của từng khối như ảnh 1, không thêm cửa sổ, ban công hay chi tiết mặt đứng; chỉ có ánh sáng và bóng đổ chân thực như mô hình kiến trúc đặt trong bối cảnh thật."},
    {"mass_keep_near",
     "with real roofs, doors and trees, in neutral colours",
     "có mái, cửa và cây thật, màu trung tính"},
    {"ctx_ext",
     "Only the empty ground and sky (%s) are replaced with real surroundings that suit the building%s. The building and everything already in image 1 keep their place, size and outline, including the parts cut by the edge of the frame and the things standing in front of the building. The cliffs, rocks, terrain, water, yards and roads already modelled keep their shape and place. The surroundings stay in the empty parts only: no new waterfall, stream or water is put on the modelled yards, roads, water or terrain.",
     "Chỉ phần nền và trời còn trống (%s) được thay bằng bối cảnh thật, hợp với công trình%s. Công trình và mọi thứ đã có trong ảnh 1 giữ đúng vị trí, kích thước và đường viền, kể cả phần bị mép khung cắt và những vật đang che trước công trình. Vách núi, đá, địa hình, mặt nước, sân và đường đã dựng giữ đúng hình dạng và vị trí. Bối cảnh chỉ nằm trong phần còn trống: không đặt thác, suối hay mặt nước mới lên sân, đường, mặt nước hay địa hình đã dựng."},
    {"ctx_ext_safe",
     "Around the building there is only landscape and terrain.",
     "Quanh công trình chỉ có cảnh quan và địa hình."},
    {"style_garden",
     "lawn, areca palms, frangipani, banana plants and large-leaf planting behind",
     "bãi cỏ, hàng cau, cây hoa sứ, bụi chuối và cây lá lớn phía sau"},
    {"style_dalat",
     "sparse pine hills, grassy slopes, light distant mist",
     "đồi thông ba lá thưa, thảm cỏ đồi, sương nhẹ ở xa"},
    {"style_sea",
     "casuarina trees, a few coconut palms, a white sand beach and coastal grass in the distance; no car park",
     "rặng phi lao, vài cây dừa, bãi cát trắng và cỏ ven biển ở phía xa; không có bãi đỗ xe"},
};
// clang-format on

LangTable build_layer_words() {
  LangTable t;
  for (const auto& r : kLayerWords) {
    t["en"].emplace(r.key, r.en);
    t["vi"].emplace(r.key, r.vi);
  }
  return t;
}

}  // namespace

const LangTable& LAYER_WORDS() {
  static const LangTable t = build_layer_words();
  return t;
}

const std::vector<std::pair<std::string, std::string>>& INPUT_LABELS(std::string_view lang) {
  static const std::vector<std::pair<std::string, std::string>> kEn{
      {"building", "Building"}, {"style", "Style"}, {"materials", "Main materials"}, {"light", "Light"}};
  static const std::vector<std::pair<std::string, std::string>> kVi{
      {"building", "Công trình"}, {"style", "Phong cách"}, {"materials", "Vật liệu chính"}, {"light", "Ánh sáng"}};
  return lang == "vi" ? kVi : kEn;
}

const std::vector<std::pair<std::string, std::string>>& INPUT_LABELS_EN() { return INPUT_LABELS("en"); }
const std::vector<std::pair<std::string, std::string>>& INPUT_LABELS_VI() { return INPUT_LABELS("vi"); }

std::size_t INPUT_ITEM_MAX(std::string_view key) {
  if (key == "building") return 100;
  if (key == "style") return 70;
  if (key == "materials") return 130;
  if (key == "light") return 110;
  throw orx::KeyError("'" + std::string(key) + "'");
}

}  // namespace orvex_aibrief
