// The two instruction texts of a describe request: the standing rules of the system text
// (by source, light, language and service) and the request text with this image's facts.
#include "ai_services/orvex_ai.h"

namespace orvex_ai {

const TextTable KIND_TEXT{
    {"viewport", "shaded 3ds Max viewport with provisional materials"},
    {"render", "finished render that needs production-quality finishing"},
};
const TextTable RENDER_TEXT{
    {"faithful", "Keep the existing lighting, time of day and mood of the render; describe them as they are."},
    {"artistic",
     "Keep the existing time of day; describe the light and mood as a refined professional architectural "
     "photograph with balanced contrast and rich natural colour."},
};
const TextTable VARIANT_LABEL_{
    {"interior", "Interior"}, {"exterior", "Exterior"}, {"aerial", "Seen-from-above (aerial)"}};

const std::string NO_DIRECTION_ =
    "none chosen: follow the light rule below.";
const std::string NO_DIRECTION_PROJECT_ =
    "none chosen: the project description gives the sun and the time of day.";
const std::string NO_DIRECTION_RULE_ =
    "No light direction is selected: this replaces the part of rule 3 that follows the selected direction. "
    "Decide the lighting and the time of day in this order: if the architect's extra request (when one is given "
    "here) speaks about the light or the time of day, follow it; otherwise, if the image clearly shows a time of "
    "day or a lighting (night, lamps switched on, sunset), keep it as the image shows it; otherwise describe "
    "natural, neutral daylight that suits the image (an interior: daylight through its windows; an exterior: a "
    "bright daytime sky). Describe the light only once.";
const std::string EXTRA_CONTEXT_ =
    "Extra request from the architect (the application adds it to the prompt after your description, word for "
    "word; never copy or reword it in prompt_en): %s";
const std::string NOTE_WINS_RULE_ =
    "The architect's note wins over the selected direction when they disagree about light or time of day: then "
    "describe the light and the time of day the extra request asks for, not the selected direction.";
const std::string PROJECT_RULE_ =
    "Stay consistent with the project description: never give a surface a colour or material that contradicts "
    "it. Describe the light following the selected direction, but compatible with the project's light. Never "
    "copy the project description itself into prompt_en; the application adds it. The project description only "
    "says what the design is: list only what this image shows, never water, a waterfall, a slope, surroundings "
    "or a part of the building because the project names it.";
const std::string PROJECT_RULE_LIGHT_ =
    "Describe the light following the selected direction, but compatible with the project's light. ";
const std::string PROJECT_LIGHT_RULE_ =
    "The project description already says the sun and the time of day, and the application adds it to the "
    "prompt: this replaces rule 3 and every other instruction here to describe the light following the selected "
    "direction. Do not describe the sun, sunlight, golden hour, the time of day, or the warmth, colour or angle "
    "of the light and its shadows at all. You may add one short clause saying through which openings daylight "
    "enters this view, with no word for the sun, the time of day or warmth. Never write that the light is even, "
    "uniform or fills the whole space (no 'phủ đều', 'đều khắp', 'evenly').";
const std::string ROOM_RULE_ =
    "The camera is in this room. Interpret ambiguous blocks, grey boxes and placeholder shapes consistently with "
    "that room type: name each block as a piece that belongs in this room (in a living room a long low box is a "
    "sofa, a TV console, a sideboard or a coffee table; a raised slab on two legs is a console or a desk). Do "
    "not invent other room types or their fixtures: unless the room above names a kitchen, bar, bedroom, "
    "bathroom or office, never write kitchen, bar, island, counter, bed, bathroom or office (in Vietnamese no "
    "bếp, đảo, quầy, giường, phòng ngủ, phòng tắm, văn phòng). A space seen through an opening may stay unnamed.";

namespace {

std::string fill(const std::string& pattern, std::string_view value) {
  std::string out = pattern;
  if (const auto at = out.find("%s"); at != std::string::npos) out.replace(at, 2, value);
  return out;
}

std::string remove_all(std::string text, const std::string& piece) {
  for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at)) text.erase(at, piece.size());
  return text;
}

}  // namespace

std::string system_text(std::string_view source, std::string_view light, std::string_view lang, bool claude,
                        bool surfaces) {
  const bool viewport = source == "viewport";
  surfaces = surfaces && viewport;
  const bool vi = lang == "vi";
  const bool lit = !light.empty();
  std::string t;
  t += fill(
      "You are the Orvex architectural prompt editor. You receive one image of an architectural scene from a 3ds "
      "Max camera%s. Write the editable description that an image-editing model will use, together with this same "
      "image, to produce the finished photorealistic image. Rules: ",
      lit ? " and its source kind" : ", its source kind and a selected direction");
  t += fill(
      "1) List at most 5 visible elements the edit must keep, the ones seen most clearly; fewer is fine, never add "
      "one to reach a number: the space or building type, the main masses, surfaces and openings and the largest "
      "objects, each with its form%s. When it is not certain what a part is, give only its shape and its place ('a "
      "tall stacked block at the left', never 'a chimney', 'a garage' or 'a staircase'): never guess the use of a "
      "part of the building and never write 'or'. ",
      surfaces ? " and its place in the frame" : ", its place in the frame and its colour and finish as seen");
  t += fill(
      "Rock, cliffs, banks and slopes are natural terrain, not parts of the building: list one as natural ('a "
      "natural rock outcrop at the lower left'), never as a wall, a wing or a base of the building%s. ",
      surfaces ? "" : ", and with a colour word of its own, not the one used for the building's walls or slabs");
  t += "Give an exact count only for one to four identical items that are clearly visible; for more, write 'a row "
       "of' or 'several'. Skip small decor. ";
  if (surfaces) {
    t += "2) The image is a viewport whose colours are placeholders, and the project description gives the look of "
         "every surface: write no colour, tone, shade, finish or material of any surface, piece of furniture, "
         "fabric or fixture, not even one copied from the project description ('a long dining table with slim "
         "chairs', 'a wall of built-in cabinets', never 'a wood-clad wall', 'white walls' or 'a dark floor'). Glass "
         "windows and doors may be named; words for the sky and plants may stay. ";
  } else if (viewport) {
    t += fill(
        "2) The image is a viewport: do not name materials of objects: give only their visible colour and finish "
        "(matte, glossy, metallic sheen), because viewport colours are provisional%s",
        claude ? ": write 'warm wood-toned', 'dark veined', 'pale metallic', never oak, marble, travertine, "
                 "aluminium, rattan or any other material name. "
               : ". ");
  } else {
    t += "2) The image is a render: name materials only when they are clearly visible. ";
  }
  t += lit ? "3) The application writes the lighting itself, in its own Lighting line: say nothing about the light, "
             "the sun, shadows, the time of day, the sky's colour or the mood. "
           : "3) Then, in one sentence, describe lighting, time of day and atmosphere following the selected "
             "direction; when it gives a variant for each kind of view (interior, exterior, seen from above), use "
             "the one that matches the image. ";
  t += "Never describe what an empty or flat area (ground, sky, backdrop) should become. ";
  t += "4) Describe only what is visible; never add furniture, people, vehicles, rooms, openings, architectural "
       "features or surroundings. The architect's extra request is applied by the application: never describe it "
       "as already in the image. ";
  if (viewport) {
    t += "Flat backgrounds, icons, gizmos and grid lines are viewport artefacts, never design elements; so are edge "
         "outlines, wireframe lines and flat or sketch-like shading: never describe lines, outlines, pencil or "
         "sketch textures. A black or single-colour area where the viewport shows no geometry (no ceiling or wall "
         "is modelled there) is empty: name it in empty, never list it as a ceiling, a wall or a floor. ";
    t += "Placeholder shapes that stand in for plants or scattered objects (diamond or cone shapes on thin stems, "
         "crossed flat planes, clouds of dots or small crosses) are viewport artefacts too: never list them and "
         "never say what they stand for. ";
  }
  t += "5) Never use brand, product, person or place names. Do not mention 3ds Max, viewports, the source image, the "
       "camera, preservation rules, aspect ratio or output instructions; the application adds those. ";
  t += "6) ";
  t += vi ? "Vietnamese with full diacritics (the key name stays prompt_en), Vietnamese words only except trade terms "
            "Vietnamese architects use as is (marble, terrazzo, laminate)"
          : "English";
  t += ", ";
  t += fill("one paragraph: the elements as one list separated by semicolons%s",
            lit ? " and nothing after it" : ", then the light sentence of rule 3");
  t += "; ";
  if (!claude) {
    t += "at most 450 characters. ";
  } else if (vi) {
    t += "at most 450 characters, a hard limit. Count before answering; drop decor and adjectives first. ";
  } else {
    t += "at most 60 words in total (hard limit: 450 characters). Count the words before answering; drop decor and "
         "adjectives first. ";
  }
  t += "Also write explain_vi: one short sentence in Vietnamese with full diacritics telling the architect what the "
       "description emphasizes. ";
  t += fill(
      "Also give empty: a short phrase, %s, naming the empty areas of the image by their flat look and their place "
      "(a flat single-colour sky, a flat bare ground plane at the bottom, a flat plain band at the horizon, a "
      "single-colour glass pane, a blank backdrop); an empty string when there is none. Call them sky, ground, "
      "band, pane or backdrop only: never sea, lake, river, sand, beach, lawn or any other kind of landscape, and "
      "never guess or propose what should fill them. Ground, slopes, hills, rock and water that are modelled (they "
      "show relief, facets or a texture) are not empty: never name them in empty. ",
      vi ? "in Vietnamese with full diacritics" : "in English");
  t += "Also give in_frame, what the image shows of the main building: 'whole' when the building is the subject or "
       "most of it is visible; 'part' when only a part of it is visible (a corner, a terrace, a facade detail); "
       "'none' when no building is visible (landscape, planting, a path, water, a close-up of nature or loose "
       "objects). When in_frame is 'none', the description never mentions a building. Also give place: 'exterior' "
       "when the picture is taken outdoors (a building seen from outside, a garden, a terrace or balcony under the "
       "open sky, a landscape), 'interior' when it is taken inside a room.";
  return t;
}

std::string request_text(std::string_view source_in, std::string_view option_in, std::string_view ratio,
                         long long shorter_than, std::string_view project_in, std::string_view room_in,
                         std::string_view light_in, std::string_view extra_in) {
  const auto [source, option] = normalize_choice(source_in, option_in);
  const std::string light = clean_light(light_in);
  const auto [project, level] = split_project(clean_project(project_in));
  const bool viewport = source == "viewport";
  const std::string extra = viewport && light.empty() ? clean_extra(extra_in) : std::string();
  const bool no_direction = viewport && option == DIRECTION_NONE && light.empty();
  const bool sun = says_sun(project);

  std::string t = "Source kind: " + KIND_TEXT.find(source)->second + ".\nAspect ratio: " +
                  (ratio.empty() ? std::string("as the image") : std::string(ratio)) + ".";
  if (light.empty()) {
    t += "\nSelected direction (" + option + "): ";
    if (no_direction) {
      t += sun ? NO_DIRECTION_PROJECT_ : NO_DIRECTION_;
    } else if (viewport) {
      std::string variants;
      const auto row = DIRECTION_TEXT.find(option);
      for (std::size_t i = 0; row != DIRECTION_TEXT.end() && i < VIEW_KINDS.size(); ++i) {
        if (row->second[i].empty()) continue;
        if (!variants.empty()) variants += ' ';
        variants += VARIANT_LABEL_.find(VIEW_KINDS[i])->second + " variant: " + row->second[i];
      }
      t += variants;
    } else {
      t += RENDER_TEXT.find(option)->second;
    }
  }
  if (!extra.empty()) t += "\n" + fill(EXTRA_CONTEXT_, extra);
  if (no_direction && !sun) t += "\n" + NO_DIRECTION_RULE_;
  if (!extra.empty() && !no_direction) t += "\n" + NOTE_WINS_RULE_;
  if (!project.empty()) {
    t += "\nProject description (from the architect): " + project + "\n" +
         (light.empty() ? PROJECT_RULE_ : remove_all(PROJECT_RULE_, PROJECT_RULE_LIGHT_));
    if (sun && light.empty()) t += "\n" + PROJECT_LIGHT_RULE_;
  }
  if (!level.empty()) t += "\n" + level;
  if (!light.empty())
    t += "\nLighting line (the application adds it to the prompt word for word; never repeat or reword it): " + light;
  const std::string room = clean_room(room_in);
  if (!room.empty() && room_is_interior(room))
    t += "\nRoom (from the architect's project): " + room + "\n" + ROOM_RULE_;
  if (shorter_than != 0)
    t += "\nYour previous description had " + std::to_string(shorter_than) +
         " characters. Write prompt_en again in at most " + std::to_string(A_SHORT_CHARS) +
         " characters, keeping the most important elements.";
  return t;
}

}  // namespace orvex_ai
