#pragma once

// Playing a SoundFont the way a musician's player would: FluidSynth loads
// the file and renders notes offline into memory, reverb and chorus off.

#include <fluidsynth.h>

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class FluidPlayer {
public:
    static constexpr int Rate = 44100;

    FluidPlayer()
    {
        fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
        fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
        fluid_settings_setnum(settings.get(), "synth.sample-rate", Rate);
        fluid_settings_setint(settings.get(), "synth.reverb.active", 0);
        fluid_settings_setint(settings.get(), "synth.chorus.active", 0);
        synth.reset(new_fluid_synth(settings.get()));
    }

    // The SoundFont's id, or -1 when FluidSynth refuses the file.
    int Load(const QString& path)
    {
        return soundFont = fluid_synth_sfload(synth.get(), path.toLocal8Bit().constData(), 1);
    }

    // The presets' names, in the file's order of MIDI bank and program.
    QStringList PresetNames() const
    {
        QStringList names;
        fluid_sfont_t* font = fluid_synth_get_sfont_by_id(synth.get(), soundFont);
        if (!font)
            return names;
        fluid_sfont_iteration_start(font);
        while (fluid_preset_t* preset = fluid_sfont_iteration_next(font))
            names.append(QString::fromLatin1(fluid_preset_get_name(preset)));
        return names;
    }

    // `seconds` of `key` played on preset `program` of MIDI bank `bank`,
    // the left channel.
    std::vector<float> Render(int program, int key, double seconds, int bank = 0)
    {
        // The voices of the last note fade out over a few milliseconds
        // after the reset; that tail is rendered away first.
        fluid_synth_system_reset(synth.get());
        std::vector<float> left(Rate / 10);
        std::vector<float> right(left.size());
        fluid_synth_write_float(synth.get(), int(left.size()), left.data(), 0, 1, right.data(), 0, 1);
        fluid_synth_program_select(synth.get(), 0, soundFont, bank, program);
        left.assign(std::size_t(seconds * Rate), 0);
        right.assign(left.size(), 0);
        fluid_synth_noteon(synth.get(), 0, key, 100);
        fluid_synth_write_float(synth.get(), int(left.size()), left.data(), 0, 1, right.data(), 0, 1);
        fluid_synth_noteoff(synth.get(), 0, key);
        return left;
    }

private:
    struct SettingsFree {
        void operator()(fluid_settings_t* s) const { delete_fluid_settings(s); }
    };
    struct SynthFree {
        void operator()(fluid_synth_t* s) const { delete_fluid_synth(s); }
    };
    std::unique_ptr<fluid_settings_t, SettingsFree> settings{new_fluid_settings()};
    std::unique_ptr<fluid_synth_t, SynthFree> synth;
    int soundFont = -1;
};
