// Materials, the material library and the outline shader.
#pragma once

#include "platform/scene/Vector.h"

#include <memory>
#include <string>
#include <vector>

namespace zorvik {

enum class TBlendingMode { Opaque, Transparency, Additive };

// Draws an object a second time: its back faces as smooth lines in LineColor.
struct TOutlineShader {
    TColor LineColor{0, 0.7f, 1, 0.4f};
    bool LineSmooth = true;
    float LineWidth = 2;
};

struct TMaterial {
    std::string Name;
    TColor FrontAmbient{0.2f, 0.2f, 0.2f, 1}, FrontDiffuse{0.8f, 0.8f, 0.8f, 1}, FrontEmission{0, 0, 0, 1},
        FrontSpecular{0, 0, 0, 1};
    TColor BackAmbient{0.2f, 0.2f, 0.2f, 1}, BackDiffuse{0.8f, 0.8f, 0.8f, 1};
    TBlendingMode Blending = TBlendingMode::Opaque;
    bool NoLighting = false;
    TOutlineShader* Shader = nullptr; // not owned
};

class TMaterialLibrary {
public:
    TMaterial& Add(std::string Name)
    {
        FMaterials.push_back(std::make_unique<TMaterial>());
        FMaterials.back()->Name = std::move(Name);
        return *FMaterials.back();
    }
    TMaterial& operator[](std::size_t Index) { return *FMaterials.at(Index); }
    const TMaterial* Find(const std::string& Name) const
    {
        for (const auto& m : FMaterials)
            if (m->Name == Name)
                return m.get();
        return nullptr;
    }
    std::size_t Count() const { return FMaterials.size(); }

private:
    std::vector<std::unique_ptr<TMaterial>> FMaterials; // stable addresses: objects point at them
};

// An object's material: a link to a library material by name, or its own when unlinked.
struct TMaterialLink {
    TMaterialLibrary* Library = nullptr; // null: the own material draws
    std::string LibMaterialName;
    TMaterial Own;
    const TMaterial& Effective() const
    {
        if (Library)
            if (const TMaterial* m = Library->Find(LibMaterialName))
                return *m;
        return Own;
    }
};

} // namespace zorvik
